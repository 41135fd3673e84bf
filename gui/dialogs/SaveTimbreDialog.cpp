/*
 * Stores one part's timbre into a timbre memory slot, with the part taken from a column of radios
 * and the slot from the list. A click on a radio only changes the caption; Store reads the ticked
 * radio when it runs. The radios must exist before the constructor ticks the one for its part
 * argument.
 */
#include "gui/dialogs/SaveTimbreDialog.h"

#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>

#include "core/history/BackedUpStore.h"
#include "core/select/StoreLists.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr int kRadioTop = 18;
// The eighth radio starts at 18 + 19 * 7 = 151 and ends at 163, inside the group box, which ends
// at 176.
constexpr int kRadioPitch = 19;

QString PartTone(const SynthMemory& memory, int part) {
    return QString::fromLatin1(PartToneName(memory, part));
}

} // namespace

SaveTimbreDialog::SaveTimbreDialog(QWidget* parent, ProgramState& state, SynthMemory& memory,
                                   const MidiLink& link, int part)
    : StoreDialog(parent, state, kHelpNumber, memory, link, "Timbre") {
    setObjectName(QStringLiteral("D_SAVETIMBRE"));
    setWindowTitle(kResourceCaption);
    BuildPartGroup();
    BuildControls(QRect(52, 10, 102, 166), 26, 182);
    setFixedSize(DialogUnits(this).Size(164, 202));
    SetUp(PartTone(memory, part));
    // part is zero-based and indexes radios_ unchecked. setChecked emits no clicked signal, which
    // is why SetUp is given the caption's tone name directly.
    radios_[part]->setChecked(true);
}

void SaveTimbreDialog::BuildPartGroup() {
    const DialogUnits du(this);
    auto* group = new QGroupBox(kPartGroupText, this);
    group->setObjectName(QString::number(kPartGroupId));
    du.Place(group, 6, 6, 40, 170);
    for (int q = 0; q < kPartCount; ++q) {
        // The parent is the dialog and not the group box, so the positions below are the dialog's.
        // Sharing one parent also makes the radios exclude each other. Part 0 reads "1" and is
        // named 201; part 7 reads "8" and is named 208.
        auto* radio = new QRadioButton(QString::number(q + 1), this);
        radio->setObjectName(QString::number(kFirstPartRadio + q));
        du.Place(radio, 14, kRadioTop + kRadioPitch * q, 24, 12);
        connect(radio, &QRadioButton::clicked, this, [this, q] {
            radios_[q]->setChecked(true);
            SetCaption(PartTone(Memory(), q));
        });
        radios_[q] = radio;
    }
}

int SaveTimbreDialog::CheckedPart() const {
    for (int q = 0; q < kPartCount; ++q) {
        if (radios_[q]->isChecked()) {
            return q;
        }
    }
    return -1;
}

void SaveTimbreDialog::Fill() {
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        SlotList()->addItem(QString::fromLatin1(TimbreStoreLine(Memory(), slot)));
    }
}

bool SaveTimbreDialog::Store() {
    const int slot = SelectedSlot(SlotList());
    const int ticked = CheckedPart();
    // A store needs both a source part and a target slot; lacking either, nothing is sent and the
    // result is still true.
    if (slot < 0 || ticked < 0) {
        return true;
    }
    // The question names the slot's present timbre by the tone it refers to, found from the tone's
    // group and number.
    const TimbreRef& held = Memory().timbreMemory[slot];
    if (!AskOverwrite(this, State(), Link(), "timbre", MemorySlotName(slot),
                      ToneName(Memory().toneNames, held.toneGroup, held.toneNumber))) {
        return false;
    }
    ConfirmStored(
        State(),
        StoreWithBackup(Link(), Memory(), State().storeGuards, {SlotKind::Timbre, ticked, slot}),
        "timbre", MemorySlotName(slot));
    return true;
}

} // namespace varnock
