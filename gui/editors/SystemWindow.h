#pragma once

#include <array>
#include <cstdint>

#include "gui/state/EditorWindow.h"

namespace varnock {

struct MidiLink;
struct SynthMemory;
class ModeCombo;
class NumberStatic;
class ParamSlider;
class ToneButton;
class TuneStatic;

// "W_SYSTEM": the multi-timbral set-up's instrument-wide settings, edited
// live: master tune, reverb, the volume of the eight parts and the rhythm
// part, the panning of the eight parts, and the tone each part plays.
class SystemWindow : public EditorWindow {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kHelpContext = 512;
    static constexpr int kVolumeBars = 9; // parts 1-8 and the rhythm part

    SystemWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state);

    void RefreshAll() override;

  private:
    void BuildMasterTune(MidiLink& link);
    void BuildReverb(MidiLink& link);
    void BuildVolumes(MidiLink& link);
    void BuildParts(MidiLink& link);
    void BuildDecoration();
    void MakeElastic();

    SynthMemory& memory_;
    TuneStatic* tuneText_ = nullptr;
    ParamSlider* tuneSlider_ = nullptr;
    ModeCombo* reverbMode_ = nullptr;
    ParamSlider* reverbTime_ = nullptr;
    ParamSlider* reverbLevel_ = nullptr;
    std::array<NumberStatic*, kVolumeBars> volumeTexts_{};
    std::array<ParamSlider*, kVolumeBars> volumes_{};
    std::array<ParamSlider*, 8> panpots_{};
    std::array<ToneButton*, 8> toneButtons_{};
};

} // namespace varnock
