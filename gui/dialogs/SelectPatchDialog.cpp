#include "gui/dialogs/SelectPatchDialog.h"

#include <QListWidget>

#include <cstring>

#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/select/SelectionOrder.h"
#include "core/midi/MemoryTransfer.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

SelectPatchDialog::SelectPatchDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                     SynthMemory& memory)
    : SelectDialog(parent, state, link, memory, kResourceName, kLabelText, kHelpNumber) {
    setWindowTitle(QString::fromLatin1(kCaption));
    snapshot = std::make_unique<PerformanceSnapshot>(link, memory);
}

void SelectPatchDialog::ShowCurrent() {
    const char* name = reinterpret_cast<const char*>(memory.patchTemp.data() + kPatchName);
    SetLabel(std::string(name, strnlen(name, kPatchNameLength)));
}

void SelectPatchDialog::BuildSortIndex() {
    sortIndex = PatchNameOrder(memory);
}

void SelectPatchDialog::FillSorted() {
    for (std::uint16_t slot : sortIndex)
        AddLine(PatchLine(memory, slot));
}

void SelectPatchDialog::FillUnsorted() {
    for (int slot = 0; slot < kMemorySlotCount; ++slot)
        AddLine(PatchLine(memory, slot));
}

void SelectPatchDialog::SelectItem(int n) {
    SendProgramChange(link, 0, n);
    const QByteArray line = List()->currentItem()->text().toLatin1().left(kChoiceTextLimit);
    SetLabel(ChoiceLabel(line.toStdString(), n));
}

void SelectPatchDialog::Commit() {
    ReadSynthMemory(link, memory, kReadPerformance, kAllTones);
}

} // namespace varnock
