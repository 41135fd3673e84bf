#pragma once

#include <array>
#include <cstdint>

#include "gui/kit/EditorWindow.h"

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

    SynthMemory& memory;
    TuneStatic* tuneText = nullptr;
    ParamSlider* tuneSlider = nullptr;
    ModeCombo* reverbMode = nullptr;
    ParamSlider* reverbTime = nullptr;
    ParamSlider* reverbLevel = nullptr;
    std::array<NumberStatic*, kVolumeBars> volumeTexts{};
    std::array<ParamSlider*, kVolumeBars> volumes{};
    std::array<ParamSlider*, 8> panpots{};
    std::array<ToneButton*, 8> toneButtons{};
};

} // namespace varnock
