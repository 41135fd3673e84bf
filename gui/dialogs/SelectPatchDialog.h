#pragma once

#include "gui/dialogs/SelectDialog.h"

namespace varnock {

// "D_SELPATCH": one of the 128 patch memories, chosen by program change on
// part 1's channel so that the instrument loads it itself. OK reads the patch
// temporary area and its two tones back.
class SelectPatchDialog : public SelectDialog {
  public:
    static constexpr const char* kCaption = "Select Patch";
    static constexpr const char* kResourceName = "D_SELPATCH";
    static constexpr const char* kLabelText = "Patch";
    static constexpr std::uint32_t kHelpNumber = 864;

    SelectPatchDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory);

  protected:
    void ShowCurrent() override;
    void BuildSortIndex() override;
    void FillSorted() override;
    void FillUnsorted() override;
    void SelectItem(int n) override;
    void Commit() override;
};

} // namespace varnock
