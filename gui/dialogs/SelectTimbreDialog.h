#pragma once

#include "gui/dialogs/PartSelectDialog.h"

namespace varnock {

// "D_SELTIMBRE": a part's timbre from one of the 128 timbre memories (by
// program change on the part's channel) or a copy of another part's timbre
// ("PART x TIMBRE", always last). Each choice fetches the tone the part now
// plays; OK reads the part timbres and the touched parts' tones back.
class SelectTimbreDialog : public PartSelectDialog {
  public:
    static constexpr const char* kCaption = "Select Timbre";
    static constexpr const char* kResourceName = "D_SELTIMBRE";
    static constexpr const char* kLabelText = "Timbre";
    static constexpr const char* kGroupTitle = "Part";
    static constexpr std::uint32_t kHelpNumber = 816;
    static constexpr int kItemCount = 136;

    SelectTimbreDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                       int part);

  protected:
    void ShowCurrent() override;
    void BuildSortIndex() override;
    void FillSorted() override;
    void FillUnsorted() override;
    void SelectItem(int n) override;
    void Commit() override;

  private:
    void AddPartLines();
};

} // namespace varnock
