/*
 * Adds a room reverb or an echo to a stereo mix. The constructor allocates the delay lines for the
 * longest setting, so Set can change the used length and feedback without allocating. Process adds
 * the effect to what left and right already hold, through four combs in parallel and two
 * all-passes in series per side, or through one echo line per side. The wet gain moves from its
 * old value to the target across each block.
 */
#include "core/sound/Reverb.h"

#include <algorithm>
#include <cmath>

#include "core/sound/SoundCurves.h"

namespace varnock {

namespace {

// Comb and all-pass lengths at 44.1 kHz for the largest room; the right
// channel's are a little longer so the two sides differ.
constexpr std::array<double, 4> kCombSamples{1116, 1188, 1277, 1356};
constexpr std::array<double, 2> kAllPassSamples{556, 441};
constexpr double kStereoSpread = 23;
constexpr double kReferenceRate = 44100.0;
constexpr double kLongestEcho = 1.0; // seconds
// Modes 0-4 are the rooms, 5-7 the echoes and 8 is off.
constexpr int kOffMode = 8;
constexpr int kFirstEchoMode = 5;
// A constant far above the denormal range and far below hearing.
constexpr float kAntiDenormal = 1e-18f;

struct RoomShape {
    double size;   // of the largest room
    double decay;  // share of the time's decay
    float damping; // of the highs in the feedback
};
constexpr std::array<RoomShape, 5> kRooms{{
    {0.45, 0.35, 0.45f}, // small room
    {0.65, 0.55, 0.35f}, // medium room
    {0.85, 0.8, 0.3f},   // medium hall
    {1.0, 1.0, 0.25f},   // large hall
    {0.55, 0.9, 0.1f},   // plate
}};

std::size_t Samples(double seconds, double rate) {
    // At least one sample, as a length of 0 would break the modulo in Set.
    return std::max<std::size_t>(1, static_cast<std::size_t>(seconds * rate));
}

} // namespace

Reverb::Reverb(double sampleRate) : sampleRate_(sampleRate) {
    const double scale = sampleRate / kReferenceRate;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kCombs; ++i) {
            // Both sides get room for the spread, though just the right one uses it. At 44100 Hz
            // the first comb holds 1140 samples, while the small room's left side uses 502 + 1 =
            // 503 of them.
            combs_[side][i].buffer.assign(
                static_cast<std::size_t>((kCombSamples[i] + kStereoSpread) * scale) + 1, 0.0f);
        }
        for (int i = 0; i < kAllPasses; ++i) {
            allPasses_[side][i].buffer.assign(
                static_cast<std::size_t>((kAllPassSamples[i] + kStereoSpread) * scale) + 1, 0.0f);
        }
        echoes_[side].buffer.assign(Samples(kLongestEcho, sampleRate) + 1, 0.0f);
    }
}

void Reverb::Clear() {
    for (auto* lines : {&combs_[0], &combs_[1]}) {
        for (Line& line : *lines) {
            std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
            line.damped = 0.0f;
        }
    }
    for (auto* lines : {&allPasses_[0], &allPasses_[1]}) {
        for (Line& line : *lines) {
            std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
        }
    }
    for (Line& line : echoes_) {
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    }
}

void Reverb::Set(int mode, int time, int level) {
    mode = std::clamp(mode, 0, kOffMode);
    const double t = ClampByte(time, 7);
    wetTarget_ = mode == kOffMode
                     ? 0.0f
                     : static_cast<float>(ClampByte(level, 7) / 7.0 * kSoundCurves.reverbMaxWet);
    if (mode != mode_) {
        // A new mode starts from silence rather than from the old one's tail.
        Clear();
        // The new mode fades in from zero over the next block.
        wet_ = 0.0f;
        mode_ = mode;
    }
    const double scale = sampleRate_ / kReferenceRate;
    if (mode < kFirstEchoMode) {
        const RoomShape& room = kRooms[mode];
        const double seconds =
            (kSoundCurves.reverbMinSeconds + t * kSoundCurves.reverbSecondsPerStep) * room.decay;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kCombs; ++i) {
                Line& comb = combs_[side][i];
                comb.length =
                    std::min(comb.buffer.size(),
                             static_cast<std::size_t>((kCombSamples[i] + side * kStereoSpread) *
                                                      room.size * scale) +
                                 1);
                // A shorter line may leave the position beyond its end.
                comb.at %= comb.length;
                const double delay = comb.length / sampleRate_;
                // Each pass loses 60 dB times delay / seconds, so the comb falls by 60 dB in that
                // time. With a delay of 0.025 and 1 second the feedback is 0.84, and 40 passes
                // give about 0.001.
                comb.feedback = static_cast<float>(std::pow(10.0, -3.0 * delay / seconds));
            }
            for (int i = 0; i < kAllPasses; ++i) {
                Line& pass = allPasses_[side][i];
                // The all-passes follow the sample rate but not the room's size.
                pass.length = std::min(
                    pass.buffer.size(),
                    static_cast<std::size_t>((kAllPassSamples[i] + side * kStereoSpread) * scale) +
                        1);
                pass.at %= pass.length;
                pass.feedback = 0.5f;
            }
        }
        damping_ = room.damping;
    } else if (mode < kOffMode) {
        const int echo = mode - kFirstEchoMode;
        // The three echo modes stretch the time by 1, 1.5 and 2, and their feedback is 0.3, 0.4
        // and 0.5.
        const double seconds =
            (kSoundCurves.delayMinSeconds + t * kSoundCurves.delaySecondsPerStep) *
            (1.0 + 0.5 * echo);
        for (int side = 0; side < 2; ++side) {
            Line& line = echoes_[side];
            // The second echo answers from the other side, a little later.
            const double offset = echo == 1 && side == 1 ? 1.5 : 1.0;
            line.length = std::min(line.buffer.size(), Samples(seconds * offset, sampleRate_));
            line.at %= line.length;
            line.feedback = static_cast<float>(0.3 + 0.1 * echo);
        }
    }
}

void Reverb::Process(const float* in, float* left, float* right, int n) {
    wetStep_ = (wetTarget_ - wet_) / static_cast<float>(std::max(n, 1));
    if (wetTarget_ == 0.0f && wet_ == 0.0f) {
        // Cleared once, not at every silent block, so a later level starts without an old tail.
        if (!silent_) {
            Clear();
            silent_ = true;
        }
        return;
    }
    silent_ = false;
    if (mode_ < kFirstEchoMode) {
        ProcessRoom(in, left, right, n);
    } else {
        ProcessEcho(in, left, right, n);
    }
}

void Reverb::ProcessRoom(const float* in, float* left, float* right, int n) {
    const float damping = damping_;
    for (int i = 0; i < n; ++i) {
        // Quartered because four combs are summed.
        const float x = in[i] * 0.25f + kAntiDenormal;
        float out[2] = {0.0f, 0.0f};
        for (int side = 0; side < 2; ++side) {
            float sum = 0.0f;
            for (Line& comb : combs_[side]) {
                const float y = comb.Read();
                // A low-pass in the feedback path: damping 0.25 moves the state three quarters of
                // the way to y, so highs die away sooner than lows.
                comb.damped = y + (comb.damped - y) * damping;
                comb.Write(x + comb.damped * comb.feedback);
                sum += y;
            }
            for (Line& pass : allPasses_[side]) {
                const float delayed = pass.Read();
                // An all-pass: it spreads the echoes out in time while passing all frequencies at
                // the same level.
                const float v = sum + delayed * pass.feedback;
                pass.Write(v);
                sum = delayed - v * pass.feedback;
            }
            out[side] = sum;
        }
        wet_ += wetStep_;
        left[i] += out[0] * wet_;
        right[i] += out[1] * wet_;
    }
    // The summed steps can miss the target by rounding, and Process tests for exactly zero to go
    // silent.
    wet_ = wetTarget_;
}

void Reverb::ProcessEcho(const float* in, float* left, float* right, int n) {
    const bool pingPong = mode_ == kFirstEchoMode + 1;
    for (int i = 0; i < n; ++i) {
        // Both sides are read before either is written, as mode 6 feeds each line from the other.
        const float l = echoes_[0].Read();
        const float r = echoes_[1].Read();
        const float x = in[i] + kAntiDenormal;
        echoes_[0].Write(x + (pingPong ? r : l) * echoes_[0].feedback);
        echoes_[1].Write(x + (pingPong ? l : r) * echoes_[1].feedback);
        wet_ += wetStep_;
        left[i] += l * wet_;
        right[i] += r * wet_;
    }
    wet_ = wetTarget_;
}

} // namespace varnock
