#pragma once

#include <array>
#include <cstdint>

#include "core/sound/Envelope.h"
#include "core/sound/ResonantFilter.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

class StandInWaves;

// Frames between two readings of the parameters.
constexpr int kControlFrames = 32;

// What a voice takes from its part at each control step.
struct PartControl {
    double tuneHz = 440.0;       // the A of the master tune
    double shiftSemitones = 0.0; // key shift and fine tune
    double bendSemitones = 0.0;  // the bender's position times its range
    double modWheel = 0.0;       // 0-1
    double gainLeft = 0.0;       // volume, pan and balance
    double gainRight = 0.0;
    double reverbSend = 0.0;
};

// One note of one tone: up to four partials in two pairs. It reads its tone
// at every control step, so edits to a sounding tone are heard at once;
// which partials sound is fixed when the note starts.
class SoundVoice {
  public:
    void Start(const ToneRecord& tone, int key, int velocity, double sampleRate);
    // The key is up: every envelope goes to its release.
    void Release();
    // Stolen or cut: silent by the end of the next control step.
    void Fade() { fading_ = true; }

    // Adds n (at most kControlFrames) frames to the mix and the reverb send.
    void Render(const ToneRecord& tone, const PartControl& part, int n, float* left, float* right,
                float* reverb);

    bool Active() const { return active_; }
    bool Released() const { return released_; }
    bool Fading() const { return fading_; }
    // Partials this voice holds of the instrument's limit.
    int Partials() const { return partialCount_; }
    int Key() const { return key_; }

  private:
    struct PartialState {
        bool on = false;
        bool pcm = false;
        float phase = 0.0f;
        double position = 0.0;
        double lfoPhase = 0.0;
        float gain = 0.0f;
        double staticGain = 0.0;
        double staticCutoff = 0.0;
        double q = 0.0;
        ResonantFilter filter;
        Envelope pitch;
        Envelope tvf;
        Envelope tva;
    };

    void RenderPartial(const ToneRecord& tone, int p, const PartControl& part, int n, float* out);
    void RenderSynth(PartialState& partial, ConstPartialRecord bytes, double hz, float gainEnd,
                     int n, float* out);
    void RenderPcm(PartialState& partial, ConstPartialRecord bytes, double hz, float gainEnd, int n,
                   float* out);
    double PitchSemitones(PartialState& partial, ConstPartialRecord bytes, const PartControl& part,
                          double dt);
    double TvaGain(PartialState& partial, const ToneRecord& tone, ConstPartialRecord bytes, int p,
                   double dt);
    void SetFilter(PartialState& partial, ConstPartialRecord bytes, const ToneRecord& tone,
                   double dt);
    void MixPairs(const ToneRecord& tone, const PartControl& part, int n, float* left, float* right,
                  float* reverb);

    const StandInWaves* waves_ = nullptr;
    std::array<PartialState, kPartialCount> partials_{};
    std::array<std::array<float, kControlFrames>, kPartialCount> buffers_{};
    double sampleRate_ = 48000.0;
    double smoothing_ = 1.0; // one-pole step of a moved parameter per control step
    double qSmoothing_ = 1.0;
    int key_ = 60;
    int velocityByte_ = 127;
    double velocity_ = 1.0; // 0-1
    int partialCount_ = 0;
    float gainLeft_ = 0.0f;
    float gainRight_ = 0.0f;
    bool active_ = false;
    bool released_ = false;
    bool fading_ = false;
};

} // namespace varnock
