#pragma once

#include "gui/dialogs/StoreDialog.h"

namespace varnock {

// "D_SAVEPATCH": stores the patch temporary area into one of the 128 patch
// memory slots, each line the slot's label and its 16-character name.
class SavePatchDialog : public StoreDialog {
  public:
    static constexpr std::uint32_t kHelpNumber = 848;
    static constexpr const char* kResourceCaption = "Save Patch To Synth";

    // name: the patch name as typed, shown as it is in the caption.
    SavePatchDialog(QWidget* parent, ProgramState& state, SynthMemory& memory, const MidiLink& link,
                    const QString& name);

  private:
    void Fill() override;
    bool Store() override;
};

} // namespace varnock
