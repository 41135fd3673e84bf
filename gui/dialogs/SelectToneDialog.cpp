#include "gui/dialogs/SelectToneDialog.h"

#include "core/select/SelectionActions.h"
#include "core/midi/MemoryTransfer.h"

namespace varnock {

SelectToneDialog::SelectToneDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                   SynthMemory& memory, LibraryState& library,
                                   LibraryList& toneStorage, int part)
    : SelectPatchToneDialog(
          parent, state, link, memory, library, toneStorage, part,
          {kResourceName, kGroupTitle, {"1", "2", "3", "4", "5", "6", "7", "8"}}) {
    snapshot = std::make_unique<MultiSnapshot>(link, memory);
}

void SelectToneDialog::AssignTone(int n) {
    AssignPartTone(link, memory, currentPart, n);
}

void SelectToneDialog::Commit() {
    ReadSynthMemory(link, memory, kReadMultiTimbral, TouchedParts());
}

} // namespace varnock
