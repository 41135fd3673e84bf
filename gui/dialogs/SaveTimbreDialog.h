#pragma once

#include <array>

#include "core/synth/MemoryMap.h"
#include "gui/dialogs/StoreDialog.h"

class QRadioButton;

namespace varnock {

// "D_SAVETIMBRE": stores the timbre of one part into one of the 128 timbre
// memory slots, each line the slot's label and the name of its tone. The
// eight radios choose the part; the caption follows the radio clicked, and
// the store takes the ticked one.
class SaveTimbreDialog : public StoreDialog {
  public:
    static constexpr std::uint32_t kHelpNumber = 832;
    static constexpr const char* kResourceCaption = "Save Timbre To Synth";
    static constexpr const char* kPartGroupText = "Part";
    static constexpr int kPartGroupId = 200;
    static constexpr int kFirstPartRadio = 201;

    SaveTimbreDialog(QWidget* parent, ProgramState& state, SynthMemory& memory,
                     const MidiLink& link, int part);

    // The first ticked radio's part; -1 for none.
    int CheckedPart() const;

  private:
    void BuildPartGroup();
    void Fill() override;
    bool Store() override;

    std::array<QRadioButton*, kPartCount> radios_{};
};

} // namespace varnock
