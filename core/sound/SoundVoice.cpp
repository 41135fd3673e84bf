/*
 * Turns one note of a tone into stereo audio, one control step at a time. Start resets the state
 * and fixes which partials take part. Each Render then rereads the tone bytes, works out pitch and
 * level once for the step, and the cutoff too for synth partials, fills one mono buffer per
 * partial, and lets MixPairs fold the buffers into the caller's sums. Envelopes, phases and
 * smoothed values live in PartialState and carry over between steps. Start must come before
 * Render, since it sets the wave pointer and the active flag.
 */
#include "core/sound/SoundVoice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "core/sound/PairStructure.h"
#include "core/sound/SoundCurves.h"
#include "core/sound/StandInWaves.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kMiddleC = 60;
constexpr int kConcertA = 69;
constexpr int kBiasLowestKey = 33;
constexpr int kBiasAboveBit = 64;
// Keeps the phase step under half a cycle, so one subtraction is enough to wrap the phase and the
// two windows of PolyBlep cannot overlap. At 48 kHz the pitch tops out at 21600 Hz.
constexpr double kMaxOscillatorFraction = 0.45;

int Byte(ConstPartialRecord bytes, int offset) {
    return bytes[offset];
}

// Shared by the level and filter envelopes. Times 1 to 3 are read from consecutive bytes at time1
// and levels 1 and 2 from consecutive bytes at level1, while sustain and the release time have
// offsets of their own. timeScale stretches all four times, and the release ends at 0.
EnvelopeStages LevelStages(ConstPartialRecord bytes, int time1, int time4, int level1, int sustain,
                           double timeScale, bool sustains) {
    EnvelopeStages stages;
    for (int i = 0; i < 3; ++i) {
        stages.seconds[i] = EnvTimeSeconds(Byte(bytes, time1 + i)) * timeScale;
    }
    stages.levels = {ClampByte(Byte(bytes, level1), 100), ClampByte(Byte(bytes, level1 + 1), 100),
                     ClampByte(Byte(bytes, sustain), 100)};
    stages.releaseSeconds = EnvTimeSeconds(Byte(bytes, time4)) * timeScale;
    stages.releaseLevel = 0.0;
    stages.sustains = sustains;
    return stages;
}

// Octaves of the key beyond a bias point: stored below 64 reaches down from
// the point, 64 and above reaches up.
double OctavesBeyond(int point, int key) {
    const int b = std::clamp(point, 0, 127);
    // Byte 27 names key 60 reaching down, so key 48 lies one octave beyond it; byte 91 names the
    // same key reaching up.
    const int pointKey = b % kBiasAboveBit + kBiasLowestKey;
    const int beyond = b >= kBiasAboveBit ? key - pointKey : pointKey - key;
    return std::max(0, beyond) / 12.0;
}

// Correction that softens a jump at phase 0 to reduce aliasing. It is nonzero only within one step
// dt of the wrap: it climbs from 0 to 1 just before the jump, then from -1 back to 0 after it,
// passing -0.25 at t = dt / 2. Callers add it at a rising edge and subtract it at a falling one.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// An even mode byte makes the level and filter envelopes sustain; the pitch envelope does not
// consult it.
bool SustainsWhileHeld(const ToneRecord& tone) {
    return (tone[kToneEnvMode] & 1) == 0;
}

} // namespace

void SoundVoice::Start(const ToneRecord& tone, int key, int velocity, double sampleRate) {
    waves_ = &StandInWaves::Shared();
    sampleRate_ = sampleRate;
    // Share of the remaining distance covered in one full control step. Taking the sample rate in
    // keeps glide times the same at any rate: after one smoothing constant about 63% of the way is
    // done.
    smoothing_ =
        1.0 - std::exp(-kControlFrames / (sampleRate * kSoundCurves.parameterSmoothingSeconds));
    qSmoothing_ =
        1.0 - std::exp(-kControlFrames / (sampleRate * kSoundCurves.resonanceSmoothingSeconds));
    key_ = std::clamp(key, 0, 127);
    velocityByte_ = std::clamp(velocity, 0, 127);
    velocity_ = velocityByte_ / 127.0;
    active_ = true;
    released_ = false;
    fading_ = false;
    partialCount_ = 0;
    // The first step ramps up from silence, so a reused voice does not begin at the last note's
    // gain.
    gainLeft_ = 0.0f;
    gainRight_ = 0.0f;
    const int mute = tone[kTonePartialMute];
    for (int p = 0; p < kPartialCount; ++p) {
        PartialState& partial = partials_[p];
        partial = PartialState{};
        // A set bit means the partial plays: 0b0101 starts partials 0 and 2. One left off here
        // stays out for the whole note, even if its bit is set later.
        partial.on = ((mute >> p) & 1) != 0;
        if (!partial.on) {
            continue;
        }
        ++partialCount_;
        const ConstPartialRecord bytes = Partial(tone, p);
        partial.pcm = IsPcmPartial(tone, p);
        partial.pitch.Start(ClampByte(Byte(bytes, kPartialPEnvLevel0), 100));
        partial.tvf.Start(0.0);
        partial.tva.Start(0.0);
        partial.staticGain = -1.0; // taken as it is at the first step
        partial.staticCutoff = -1.0;
        partial.q = -1.0;
    }
    // With no partial on, the voice is inactive at once and Render returns without touching the
    // mix.
    active_ = partialCount_ > 0;
}

// Only starts the release stages. The voice stays active until Render finds the level envelopes of
// its partials finished.
void SoundVoice::Release() {
    released_ = true;
    for (PartialState& partial : partials_) {
        partial.pitch.Release();
        partial.tvf.Release();
        partial.tva.Release();
    }
}

// Gives the pitch in semitones from the tuning A. Key 60 with neutral settings gives -9, which is
// about 261.6 Hz at A = 440; key follow pivots on that key, so its ratio does not move it. The
// call also advances the pitch envelope and the LFO, so it must run once per step.
double SoundVoice::PitchSemitones(PartialState& partial, ConstPartialRecord bytes,
                                  const PartControl& part, double dt) {
    const double follow = KeyFollowRatio(Byte(bytes, kPartialPitchKeyFollow));
    double semis =
        kMiddleC - kConcertA + follow * (key_ - kMiddleC) +
        (ClampByte(Byte(bytes, kPartialPitchCoarse), 96) - kSoundCurves.coarseCentre) +
        (ClampByte(Byte(bytes, kPartialPitchFine), 100) - kSoundCurves.fineCentre) / 100.0 +
        part.shiftSemitones;
    if (Byte(bytes, kPartialPitchBender) != 0) {
        semis += part.bendSemitones;
    }

    EnvelopeStages stages;
    const double timeScale = KeyScale(Byte(bytes, kPartialPEnvTimeKeyFollow), key_);
    for (int i = 0; i < 3; ++i) {
        stages.seconds[i] = EnvTimeSeconds(Byte(bytes, kPartialPEnvTime1 + i)) * timeScale;
    }
    // Level 50 means no shift, so the third stage brings the note back to its own pitch.
    stages.levels = {ClampByte(Byte(bytes, kPartialPEnvLevel0 + 1), 100),
                     ClampByte(Byte(bytes, kPartialPEnvLevel0 + 2), 100), 50.0};
    stages.releaseSeconds = EnvTimeSeconds(Byte(bytes, kPartialPEnvTime1 + 3)) * timeScale;
    stages.releaseLevel = ClampByte(Byte(bytes, kPartialPEnvEndLevel), 100);
    const double level = partial.pitch.Advance(stages, dt);
    const double depth = ClampByte(Byte(bytes, kPartialPEnvDepth), 10);
    const double veloScale =
        1.0 - ClampByte(Byte(bytes, kPartialPEnvVeloSens), 3) / 3.0 * (1.0 - velocity_);
    // Depth counts squared: level 75 at depth 4 gives 0.5 * 16 = 8 times the curve constant at
    // full velocity. At sensitivity 3 the shift shrinks in proportion to velocity.
    semis += (level - 50.0) / 50.0 * depth * depth * kSoundCurves.pitchEnvSemitonesPerDepthSquared *
             veloScale;

    partial.lfoPhase += LfoHz(Byte(bytes, kPartialLfoRate)) * dt;
    partial.lfoPhase -= std::floor(partial.lfoPhase);
    const double depthShare = ClampByte(Byte(bytes, kPartialLfoDepth), 100) / 100.0;
    // The depth byte is squared too, so 50 gives a quarter of lfoMaxCents. The wheel's share is
    // added separately and so works at depth 0.
    const double cents = depthShare * depthShare * kSoundCurves.lfoMaxCents +
                         part.modWheel * ClampByte(Byte(bytes, kPartialLfoModSens), 100) / 100.0 *
                             kSoundCurves.modWheelMaxCents;
    if (cents > 0.0) {
        semis += std::sin(kTwoPi * partial.lfoPhase) * cents / 100.0;
    }
    return semis;
}

// Returns the gain to reach by the end of the step. Level, velocity, bias and mute form a static
// part that glides when edited; the envelope is multiplied in afterwards, so smoothing does not
// slow the attack.
double SoundVoice::TvaGain(PartialState& partial, const ToneRecord& tone, ConstPartialRecord bytes,
                           int p, double dt) {
    double timeScale = KeyScale(Byte(bytes, kPartialTvaEnvTimeKeyFollow), key_);
    EnvelopeStages stages =
        LevelStages(bytes, kPartialTvaEnvTime1, kPartialTvaEnvTime4, kPartialTvaEnvLevel1,
                    kPartialTvaEnvSustainLevel, timeScale, SustainsWhileHeld(tone));
    // A harder note reaches its first level sooner.
    stages.seconds[0] *= VelocityScale(Byte(bytes, kPartialTvaEnvTimeVeloFollow), velocityByte_);
    const double envelope = LevelGain(partial.tva.Advance(stages, dt));

    const double sens = (ClampByte(Byte(bytes, kPartialTvaVeloSens), 100) - 50.0) / 50.0;
    // Byte 50 is neutral. Byte 100 gives minus tvaVeloSensDb at velocity 0 and nothing at full
    // velocity; byte 0 does the reverse.
    double db = sens >= 0.0 ? -sens * kSoundCurves.tvaVeloSensDb * (1.0 - velocity_)
                            : sens * kSoundCurves.tvaVeloSensDb * velocity_;
    for (int bias = 0; bias < 2; ++bias) {
        const int point = Byte(bytes, kPartialTvaBiasPoint1 + 2 * bias);
        // Bias level 12 changes nothing. Level 10, two octaves beyond the point, takes off four
        // times the constant.
        const double steps = 12.0 - ClampByte(Byte(bytes, kPartialTvaBiasLevel1 + 2 * bias), 12);
        db -= steps * kSoundCurves.tvaBiasDbPerOctavePerStep * OctavesBeyond(point, key_);
    }
    // A bit cleared during the note glides the partial to silence while its envelope runs on, and
    // setting it again brings it back. The partial still counts in Partials().
    const bool audible = ((tone[kTonePartialMute] >> p) & 1) != 0;
    const double target =
        audible ? LevelGain(ClampByte(Byte(bytes, kPartialTvaLevel), 100)) * DbGain(db) : 0.0;
    partial.staticGain = partial.staticGain < 0.0
                             ? target
                             : partial.staticGain + (target - partial.staticGain) * smoothing_;
    return partial.staticGain * envelope;
}

// Works in semitones, so key follow, bias and envelope multiply the frequency: 12 more doubles it.
// It runs only for synth partials; while a partial plays PCM its filter envelope stands still.
void SoundVoice::SetFilter(PartialState& partial, ConstPartialRecord bytes, const ToneRecord& tone,
                           double dt) {
    const double timeScale = KeyScale(Byte(bytes, kPartialTvfEnvTimeKeyFollow), key_);
    const EnvelopeStages stages =
        LevelStages(bytes, kPartialTvfEnvTime1, kPartialTvfEnvTime4, kPartialTvfEnvLevel1,
                    kPartialTvfEnvSustainLevel, timeScale, SustainsWhileHeld(tone));
    const double envelope = partial.tvf.Advance(stages, dt) / 100.0;

    const double follow = KeyFollowRatio(std::min(Byte(bytes, kPartialTvfKeyFollow), 14));
    const double biasSteps =
        ClampByte(Byte(bytes, kPartialTvfBiasLevel), 14) - kSoundCurves.tvfBiasCentre;
    const double target = CutoffSemitones(Byte(bytes, kPartialTvfCutoff)) +
                          follow * (key_ - kMiddleC) +
                          biasSteps * kSoundCurves.tvfBiasSemitonesPerOctavePerStep *
                              OctavesBeyond(Byte(bytes, kPartialTvfBiasPoint), key_);
    partial.staticCutoff =
        partial.staticCutoff < 0.0
            ? target
            : partial.staticCutoff + (target - partial.staticCutoff) * smoothing_;

    // Low velocity can only reduce the sweep: sensitivity 100 at half velocity leaves half of it,
    // sensitivity 0 leaves it whole. Key scaling below may deepen it, at most fourfold.
    const double veloScale =
        1.0 - ClampByte(Byte(bytes, kPartialTvfEnvVeloSens), 100) / 100.0 * (1.0 - velocity_);
    const double depthKeyScale = KeyScale(Byte(bytes, kPartialTvfEnvDepthKeyFollow), key_);
    const double depth = ClampByte(Byte(bytes, kPartialTvfEnvDepth), 100) / 100.0 *
                         kSoundCurves.tvfEnvSemitones * veloScale * std::min(depthKeyScale, 4.0);
    const double hz = std::clamp(
        kSoundCurves.cutoffBaseHz * std::exp2((partial.staticCutoff + depth * envelope) / 12.0),
        kSoundCurves.cutoffMinHz, kSoundCurves.cutoffMaxFraction * sampleRate_);
    const double q = ResonanceQ(Byte(bytes, kPartialTvfResonance));
    partial.q = partial.q < 0.0 ? q : partial.q + (q - partial.q) * qSmoothing_;
    partial.filter.Set(hz, partial.q, sampleRate_);
}

void SoundVoice::RenderSynth(PartialState& partial, ConstPartialRecord bytes, double hz,
                             float gainEnd, int n, float* out) {
    const float dt = static_cast<float>(std::min(hz / sampleRate_, kMaxOscillatorFraction));
    // Turns the input down as resonance rises, to make up for the peak: q 4 gives 0.5, and q up to
    // 1 leaves it whole.
    const float drive = std::min(1.0f, 1.0f / std::sqrt(static_cast<float>(partial.q)));
    // Each frame steps first: the ramp ends on the block's last frame, and a
    // new note's first frame already sounds.
    float gain = partial.gain;
    const float step = (gainEnd - gain) / static_cast<float>(n);
    float phase = partial.phase;
    if ((Byte(bytes, kPartialWaveform) & 1) != 0) {
        for (int i = 0; i < n; ++i) {
            // The saw climbs from -1 to 1 and falls at the wrap, hence the subtracted correction.
            const float v = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
            gain += step;
            out[i] = partial.filter.Process(v * drive) * gain;
            phase += dt;
            phase -= phase >= 1.0f ? 1.0f : 0.0f;
        }
    } else {
        // Sensitivity 7 or half velocity leaves the width as set; full velocity and velocity 0
        // move it equally far in opposite directions.
        const double width = Byte(bytes, kPartialPulseWidth) +
                             (ClampByte(Byte(bytes, kPartialPwVeloSens), 14) - 7.0) *
                                 kSoundCurves.pwVeloSensPerStep * (velocity_ - 0.5) * 2.0;
        const float duty = static_cast<float>(PulseDuty(width));
        // The mean of the raw pulse, removed so that changing the width adds no constant shift:
        // duty 0.25 gives -0.5, and the pulse then swings between 1.5 and -0.5.
        const float offset = 2.0f * duty - 1.0f;
        for (int i = 0; i < n; ++i) {
            // Phase counted from the falling edge, so the same correction serves both edges: phase
            // 0.1 with duty 0.25 gives -0.15, wrapped to 0.85.
            float fall = phase - duty;
            fall += fall < 0.0f ? 1.0f : 0.0f;
            const float v =
                (phase < duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(fall, dt) - offset;
            gain += step;
            out[i] = partial.filter.Process(v * drive) * gain;
            phase += dt;
            phase -= phase >= 1.0f ? 1.0f : 0.0f;
        }
    }
    partial.phase = phase;
    partial.gain = gainEnd;
    partial.filter.Flush();
}

// Looped harmonic waves play one stored cycle, placed by phase; the others run through their
// samples at a varying speed, placed by position.
void SoundVoice::RenderPcm(PartialState& partial, ConstPartialRecord bytes, double hz,
                           float gainEnd, int n, float* out) {
    const StandInWaves::Wave& wave = waves_->At(PcmWaveIndex(bytes));
    float gain = partial.gain;
    const float step = (gainEnd - gain) / static_cast<float>(n);
    if (wave.kind == StandInKind::Harmonic && wave.loops) {
        int level = 0;
        // Counts 32 harmonics at level 0 and half as many at each further level, and climbs until
        // the highest fits below 0.45 of the sample rate or the levels run out. At 48 kHz a 1000
        // Hz note takes level 1, since 32000 is over 21600 and 16000 is not.
        while (level + 1 < StandInWaves::kCycleLevels && (32 >> level) * hz >= 0.45 * sampleRate_) {
            ++level;
        }
        const float* cycle = waves_->Cycle(wave, level);
        const float dt = static_cast<float>(std::min(hz / sampleRate_, kMaxOscillatorFraction));
        float phase = partial.phase;
        for (int i = 0; i < n; ++i) {
            const float at = phase * StandInWaves::kCycleLength;
            // The bound keeps the index inside the table if the product rounds up to its length;
            // the next index wraps, so interpolation crosses the seam.
            const int i0 = std::min(static_cast<int>(at), StandInWaves::kCycleLength - 1);
            const int i1 = (i0 + 1) % StandInWaves::kCycleLength;
            const float frac = at - static_cast<float>(i0);
            gain += step;
            out[i] = (cycle[i0] + (cycle[i1] - cycle[i0]) * frac) * gain;
            phase += dt;
            phase -= phase >= 1.0f ? 1.0f : 0.0f;
        }
        partial.phase = phase;
    } else {
        const float* samples = waves_->Samples(wave);
        const double length = wave.length;
        // Wave samples per output frame: 1 when hz equals kRecordedHz and the sample rate equals
        // kRate.
        const double dt =
            std::min(hz / StandInWaves::kRecordedHz * StandInWaves::kRate / sampleRate_, 64.0);
        double position = partial.position;
        for (int i = 0; i < n; ++i) {
            // Interpolation also reads the sample after i0, so position must stay below length -
            // 1. With length 100 a loop takes 99.5 back to 0.5, while a wave that does not loop
            // writes zeros from there on.
            if (position >= length - 1.0) {
                if (!wave.loops) {
                    out[i] = 0.0f;
                    continue;
                }
                position = std::fmod(position, length - 1.0);
            }
            const auto i0 = static_cast<std::size_t>(position);
            const float frac = static_cast<float>(position - static_cast<double>(i0));
            gain += step;
            out[i] = (samples[i0] + (samples[i0 + 1] - samples[i0]) * frac) * gain;
            position += dt;
        }
        partial.position = position;
    }
    // Stores the target rather than the running sum, so rounding does not build up over steps.
    partial.gain = gainEnd;
}

void SoundVoice::RenderPartial(const ToneRecord& tone, int p, const PartControl& part, int n,
                               float* out) {
    PartialState& partial = partials_[p];
    const ConstPartialRecord bytes = Partial(tone, p);
    const double dt = n / sampleRate_;
    const double semis = PitchSemitones(partial, bytes, part, dt);
    const double hz = std::clamp(part.tuneHz * std::exp2(semis / 12.0), 1.0, sampleRate_);
    float gainEnd = static_cast<float>(TvaGain(partial, tone, bytes, p, dt));
    // TvaGain is called even when fading, then overridden, so the ramp ends at 0 within this step.
    if (fading_) {
        gainEnd = 0.0f;
    }
    // The structure decides at every step, so a changed structure is heard at once.
    partial.pcm = IsPcmPartial(tone, p);
    if (partial.pcm) {
        RenderPcm(partial, bytes, hz, gainEnd, n, out);
    } else {
        // Must come first: RenderSynth takes the square root of partial.q, which is -1 until
        // SetFilter has set it.
        SetFilter(partial, bytes, tone, dt);
        RenderSynth(partial, bytes, hz, gainEnd, n, out);
    }
}

void SoundVoice::MixPairs(const ToneRecord& tone, const PartControl& part, int n, float* left,
                          float* right, float* reverb) {
    const float ring = static_cast<float>(kSoundCurves.ringGain);
    // What both sides share, and what the left has more than the right.
    std::array<float, kControlFrames> mid{};
    std::array<float, kControlFrames> side{};
    for (int pair = 0; pair < 2; ++pair) {
        const float* a = buffers_[2 * pair].data();
        const float* b = buffers_[2 * pair + 1].data();
        switch (PairMixOf(tone[kToneStructure12 + pair])) {
        case PairMix::Mix:
            for (int i = 0; i < n; ++i) {
                mid[i] += a[i] + b[i];
            }
            break;
        case PairMix::RingPlus:
            for (int i = 0; i < n; ++i) {
                // The first partial plus the product of both; the second is not heard by itself.
                // With a silent second partial only the first remains.
                mid[i] += a[i] + ring * a[i] * b[i];
            }
            break;
        case PairMix::RingOnly:
            for (int i = 0; i < n; ++i) {
                mid[i] += ring * a[i] * b[i];
            }
            break;
        case PairMix::Spread:
            for (int i = 0; i < n; ++i) {
                mid[i] += a[i] + b[i];
                // The first partial leans left and the second right: a = 1 with b = 0 gives 1.4
                // left and 0.6 right before the part's gains.
                side[i] += 0.4f * (a[i] - b[i]);
            }
            break;
        }
    }
    const float leftEnd = fading_ ? 0.0f : static_cast<float>(part.gainLeft);
    const float rightEnd = fading_ ? 0.0f : static_cast<float>(part.gainRight);
    const float leftStep = (leftEnd - gainLeft_) / static_cast<float>(n);
    const float rightStep = (rightEnd - gainRight_) / static_cast<float>(n);
    // Half, because the send sums both sides. It is taken after the gains, so volume, pan and
    // fading shape the reverb input too.
    const float send = static_cast<float>(part.reverbSend) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const float gl = gainLeft_ + leftStep * static_cast<float>(i + 1);
        const float gr = gainRight_ + rightStep * static_cast<float>(i + 1);
        const float outLeft = (mid[i] + side[i]) * gl;
        const float outRight = (mid[i] - side[i]) * gr;
        left[i] += outLeft;
        right[i] += outRight;
        reverb[i] += (outLeft + outRight) * send;
    }
    gainLeft_ = leftEnd;
    gainRight_ = rightEnd;
}

void SoundVoice::Render(const ToneRecord& tone, const PartControl& part, int n, float* left,
                        float* right, float* reverb) {
    if (!active_ || n <= 0) {
        return;
    }
    // The partial buffers hold no more than this, so a larger request is cut short, not split into
    // steps.
    n = std::min(n, kControlFrames);
    bool sounding = false;
    for (int p = 0; p < kPartialCount; ++p) {
        // Cleared for partials that are off as well, because MixPairs reads all four buffers.
        std::fill_n(buffers_[p].begin(), n, 0.0f);
        if (partials_[p].on) {
            RenderPartial(tone, p, part, n, buffers_[p].data());
            sounding = sounding || !partials_[p].tva.Finished();
        }
    }
    MixPairs(tone, part, n, left, right, reverb);
    // Checked after mixing, so the last ramp to silence is still heard. A fading voice ends after
    // one step, its gains having reached 0.
    if (!sounding || fading_) {
        active_ = false;
    }
}

} // namespace varnock
