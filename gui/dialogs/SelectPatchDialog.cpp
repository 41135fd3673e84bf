/*
 * Lets the user try patches from the list. The fill methods put up one line per memory slot, by
 * name or by number, and a choice goes out as a program change and updates the label. Choosing
 * does not touch memory_ here; it catches up when Commit reads the performance areas back from the
 * instrument.
 */
#include "gui/dialogs/SelectPatchDialog.h"

#include <QListWidget>

#include <cstring>

#include "core/midi/MemoryTransfer.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/select/SelectionOrder.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

SelectPatchDialog::SelectPatchDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                     SynthMemory& memory)
    : SelectDialog(parent, state, link, memory, kResourceName, kLabelText, kHelpNumber) {
    setWindowTitle(QString::fromLatin1(kCaption));
    snapshot_ = std::make_unique<PerformanceSnapshot>(link, memory);
}

void SelectPatchDialog::ShowCurrent() {
    const char* name = reinterpret_cast<const char*>(memory_.patchTemp.data() + kPatchName);
    // A name may fill its whole field without a terminator, so strnlen stops at kPatchNameLength.
    SetLabel(std::string(name, strnlen(name, kPatchNameLength)));
}

void SelectPatchDialog::BuildSortIndex() {
    sortIndex_ = PatchNameOrder(memory_);
}

void SelectPatchDialog::FillSorted() {
    for (std::uint16_t slot : sortIndex_) {
        AddLine(PatchLine(memory_, slot));
    }
}

void SelectPatchDialog::FillUnsorted() {
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        AddLine(PatchLine(memory_, slot));
    }
}

void SelectPatchDialog::SelectItem(int n) {
    SendProgramChange(link_, 0, n);
    // The text comes from the list's current line, so that line has to be the one for n.
    const QByteArray line = List()->currentItem()->text().toLatin1().left(kChoiceTextLimit);
    SetLabel(ChoiceLabel(line.toStdString(), n));
}

void SelectPatchDialog::Commit() {
    ReadSynthMemory(link_, memory_, kReadPerformance, kAllTones);
}

} // namespace varnock
