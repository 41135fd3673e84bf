/*
 * Lists the patch memory slots and stores the temporary patch into the selected one. The
 * constructor builds the controls before SetUp, and Store asks about overwriting before anything
 * is sent to the backup and store step.
 */
#include "gui/dialogs/SavePatchDialog.h"

#include <QListWidget>

#include "core/history/BackedUpStore.h"
#include "core/select/StoreLists.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

SavePatchDialog::SavePatchDialog(QWidget* parent, ProgramState& state, SynthMemory& memory,
                                 const MidiLink& link, const QString& name)
    : StoreDialog(parent, state, kHelpNumber, memory, link, "Patch") {
    setObjectName(QStringLiteral("D_SAVEPATCH"));
    setWindowTitle(kResourceCaption);
    BuildControls(QRect(10, 10, 144, 166), 10, 182);
    setFixedSize(DialogUnits(this).Size(164, 202));
    SetUp(name);
}

void SavePatchDialog::Fill() {
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        SlotList()->addItem(QString::fromLatin1(PatchStoreLine(Memory(), slot)));
    }
}

bool SavePatchDialog::Store() {
    const int slot = SelectedSlot(SlotList());
    // Without a slot nothing is stored, yet the result is true; false is kept for a refused
    // overwrite.
    if (slot < 0) {
        return true;
    }
    // The name may fill its whole field with no null after it, so the view is bounded by the
    // field's length. Without a null, find gives npos and substr keeps all the characters; "Pad"
    // followed by a null gives "Pad".
    const std::string_view held(Memory().patchSummaries[slot].name.data(), kPatchNameLength);
    if (!AskOverwrite(this, State(), Link(), "patch", MemorySlotName(slot),
                      held.substr(0, held.find('\0')))) {
        return false;
    }
    ConfirmStored(
        State(), StoreWithBackup(Link(), Memory(), State().storeGuards, {SlotKind::Patch, 0, slot}),
        "patch", MemorySlotName(slot));
    return true;
}

} // namespace varnock
