/*
 * Reuses the patch tone dialog for eight parts: the layout passed up yields eight radio buttons
 * and eight part lines, while the snapshot, AssignTone and Commit work on the multitimbral side
 * instead of the performance one.
 */
#include "gui/dialogs/SelectToneDialog.h"

#include "core/midi/MemoryTransfer.h"
#include "core/select/SelectionActions.h"

namespace varnock {

SelectToneDialog::SelectToneDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                   SynthMemory& memory, int part)
    : SelectPatchToneDialog(
          parent, state, link, memory, part,
          {kResourceName, kGroupTitle, {"1", "2", "3", "4", "5", "6", "7", "8"}}) {
    snapshot_ = std::make_unique<MultiSnapshot>(link, memory);
}

void SelectToneDialog::AssignTone(int n) {
    AssignPartTone(link_, memory_, currentPart_, n);
}

void SelectToneDialog::Commit() {
    ReadSynthMemory(link_, memory_, kReadMultiTimbral, TouchedParts());
}

} // namespace varnock
