#pragma once

#include <cstdint>

#include "gui/state/HelpDialog.h"

class QListWidget;
class QPushButton;

namespace varnock {

struct MidiLink;
struct SynthMemory;

// "D_SAVETONE": stores tone temporary area n into one of the 64 tone memory
// slots. Overwriting a memory tone changes every timbre and patch that plays
// it, so for the slot pointed at the dialog lists those found in the image's
// summaries ("Referenced by:"). After the store the slot's name is the
// stored tone's.
class SaveToneDialog : public HelpDialog {
  public:
    static constexpr std::uint32_t kHelpNumber = 800;
    static constexpr const char* kResourceCaption = "Save Tone To Synth";
    static constexpr const char* kCaptionFormat = "Save Tone '%s'";
    static constexpr const char* kReferencedText = "Referenced by:";
    static constexpr int kSlotListId = 101;
    static constexpr int kReferenceListId = 102;

    SaveToneDialog(QWidget* parent, ProgramState& state, SynthMemory& memory, const MidiLink& link,
                   int n);

  private:
    void BuildControls();
    void Fill();
    void ShowReferences();
    // False when the user chose not to overwrite the slot.
    bool Store();

    SynthMemory& memory_;
    const MidiLink& link_;
    int n_;
    QListWidget* slotList_ = nullptr;
    QListWidget* references_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace varnock
