#pragma once

#include "gui/dialogs/SelectPatchToneDialog.h"

namespace varnock {

// "D_SELTONE": the tone of one of the eight parts, set through the part's
// timbre. Lists as the patch's tone selection does, with a "PART x TONE"
// line for each part; OK reads the part timbres and the touched parts' tones
// back.
class SelectToneDialog : public SelectPatchToneDialog {
  public:
    static constexpr const char* kResourceName = "D_SELTONE";
    static constexpr const char* kGroupTitle = "Part";

    SelectToneDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                     int part);

  protected:
    void AssignTone(int n) override;
    void Commit() override;
};

} // namespace varnock
