#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace varnock {

// Every physical scale of the sound in one place. The stored bytes say "time
// 50" or "cutoff 70"; what that means in seconds, hertz or decibels is ours
// to choose. These are musically plausible choices, not measurements of any
// instrument, and the sound is an approximation for that reason.
struct SoundCurves {
    // Envelope times: stored 0-100, exponential from a click-free minimum.
    double envTimeMinSeconds = 0.002;
    double envTimeOctavesPer100 = 12.5; // 100 is about 11.6 s
    // Time and TVF depth key follow 0-4: at 4, halved for each octave up.
    double keyFollowOctavesPerOctave = 1.0;
    // TVA time velocity follow 0-4: octaves of attack shortening at full
    // velocity against the middle.
    double timeVeloFollowOctaves = 1.0;

    // Pitch: coarse stored 36 plays the key's own pitch, fine 50 no detune.
    int coarseCentre = 36;
    int fineCentre = 50;
    // Key follow entries -1 .. 2, then the two stretched ones.
    double keyFollowRatio[17] = {-1.0, -0.5,  -0.25, 0.0,  0.125, 0.25, 0.375, 0.5, 0.625,
                                 0.75, 0.875, 1.0,   1.25, 1.5,   2.0,  1.01,  1.02};
    // Master tune: stored 64 is 440 Hz, each step about 0.8 cent.
    double concertPitchHz = 440.0;
    double masterTuneCentsPerStep = 50.0 / 63.0;
    int masterTuneCentre = 64;
    // Pitch envelope: a level 50 away from the centre shifts by depth^2 times this.
    double pitchEnvSemitonesPerDepthSquared = 0.24; // depth 10: two octaves
    // Pitch LFO: rate 0-100 exponential, depth in cents.
    double lfoMinHz = 0.2;
    double lfoOctavesPer100 = 7.0; // 100 is about 26 Hz
    double lfoMaxCents = 100.0;
    double modWheelMaxCents = 100.0;

    // TVF: cutoff stored 0-100 is this many semitones above the base.
    double cutoffBaseHz = 20.0;
    double cutoffSemitonesPerStep = 1.2; // 100 is about 20 kHz
    double cutoffMinHz = 10.0;
    double cutoffMaxFraction = 0.45; // of the sample rate
    // Resonance 0-30 to the filter's Q.
    double resonanceMinQ = 0.6;
    double resonanceMaxQ = 18.0;
    // Envelope depth 100 opens this many semitones at envelope level 100.
    double tvfEnvSemitones = 96.0;
    // Bias level stored 0-14 (7 none): semitones per octave beyond the point.
    int tvfBiasCentre = 7;
    double tvfBiasSemitonesPerOctavePerStep = 12.0 / 7.0;

    // TVA: level stored 0-100 to decibels, and the last steps fade to silence.
    double levelDbPerStep = 0.4; // 0-100 spans 40 dB
    int levelFadeSteps = 5;
    // Velocity sensitivity 50 attenuates this much at velocity 0.
    double tvaVeloSensDb = 30.0;
    // Bias level stored 0-12 (12 none): decibels per octave per step beyond the point.
    double tvaBiasDbPerOctavePerStep = 2.0;

    // Pulse width 0-100: duty from a half down to this.
    double pulseMinDuty = 0.05;
    double pwVeloSensPerStep = 4.0; // stored units at full velocity per step

    // Ring modulation: the product of two partials gets this gain back.
    double ringGain = 2.5;

    // Part and patch: volume and level 0-100 like the TVA level, key shift
    // stored 24 none, fine tune 50 none, pan 0-14 (7 centre).
    int keyShiftCentre = 24;
    int panCentre = 7;

    // Reverb: time 0-7 to a decay for the rooms, a delay for the echoes.
    double reverbMinSeconds = 0.3;
    double reverbSecondsPerStep = 0.45;
    double delayMinSeconds = 0.08;
    double delaySecondsPerStep = 0.06;
    double reverbMaxWet = 0.6; // at level 7

    // Smoothing of a moved parameter. A resonant filter rings up over about
    // Q cycles of its cutoff; a resonance that moves faster than that
    // overshoots.
    double parameterSmoothingSeconds = 0.004;
    double resonanceSmoothingSeconds = 0.02;
    // A stolen or cut voice fades this fast.
    double stealFadeSeconds = 0.0015;
    // The mix before the output limiter.
    double masterGain = 0.35;
    double limiterThreshold = 0.95;
    double limiterReleaseSeconds = 0.15;
};

inline constexpr SoundCurves kSoundCurves{};

inline double ClampByte(int b, int maximum) {
    return static_cast<double>(std::clamp(b, 0, maximum));
}

// The curves above that cost a power or an exponential, tabulated once so
// that a control step reads them instead.
struct CurveTables {
    static constexpr int kLevelSteps = 1024; // over levels 0-100
    std::array<double, 101> envSeconds{};
    std::array<double, 101> lfoHz{};
    std::array<double, 31> resonanceQ{};
    std::array<double, kLevelSteps + 1> levelGain{};
    std::array<std::array<double, 128>, 5> keyScale{};      // follow 0-4, key
    std::array<std::array<double, 128>, 5> velocityScale{}; // follow 0-4, velocity

    CurveTables() {
        const SoundCurves& c = kSoundCurves;
        for (int b = 0; b <= 100; ++b) {
            envSeconds[b] = c.envTimeMinSeconds * std::exp2(b * c.envTimeOctavesPer100 / 100.0);
            lfoHz[b] = c.lfoMinHz * std::exp2(b * c.lfoOctavesPer100 / 100.0);
        }
        for (int b = 0; b <= 30; ++b) {
            const double r = b / 30.0;
            resonanceQ[b] = c.resonanceMinQ + (c.resonanceMaxQ - c.resonanceMinQ) * r * r;
        }
        for (int i = 0; i <= kLevelSteps; ++i) {
            const double level = 100.0 * i / kLevelSteps;
            const double db = (level - 100.0) * c.levelDbPerStep;
            levelGain[i] = std::pow(10.0, db / 20.0) * std::min(1.0, level / c.levelFadeSteps);
        }
        for (int f = 0; f <= 4; ++f) {
            for (int k = 0; k < 128; ++k) {
                keyScale[f][k] =
                    std::exp2(-f / 4.0 * c.keyFollowOctavesPerOctave * (k - 60) / 12.0);
                velocityScale[f][k] =
                    std::exp2(-f / 4.0 * c.timeVeloFollowOctaves * (k / 127.0 - 0.5) * 2.0);
            }
        }
    }
};

inline const CurveTables& Curves() {
    static const CurveTables tables;
    return tables;
}

inline double EnvTimeSeconds(int b) {
    return Curves().envSeconds[std::clamp(b, 0, 100)];
}

// Stored level 0-100, fractions too, to a linear gain.
inline double LevelGain(double level) {
    const double at = std::clamp(level, 0.0, 100.0) / 100.0 * CurveTables::kLevelSteps;
    const int i = std::min(static_cast<int>(at), CurveTables::kLevelSteps - 1);
    const auto& gains = Curves().levelGain;
    return gains[i] + (gains[i + 1] - gains[i]) * (at - i);
}

inline double DbGain(double db) {
    return std::exp2(db * 0.16609640474436813); // 10^(db/20)
}

// Follow 0-4 of a time or depth for a key: shorter and smaller above C4.
inline double KeyScale(int follow, int key) {
    return Curves().keyScale[std::clamp(follow, 0, 4)][std::clamp(key, 0, 127)];
}

// Velocity follow 0-4 of an attack time: shorter for harder notes.
inline double VelocityScale(int follow, int velocity) {
    return Curves().velocityScale[std::clamp(follow, 0, 4)][std::clamp(velocity, 0, 127)];
}

inline double KeyFollowRatio(int b) {
    return kSoundCurves.keyFollowRatio[std::clamp(b, 0, 16)];
}

inline double MasterTuneHz(int b) {
    const double cents =
        (ClampByte(b, 127) - kSoundCurves.masterTuneCentre) * kSoundCurves.masterTuneCentsPerStep;
    return kSoundCurves.concertPitchHz * std::exp2(cents / 1200.0);
}

inline double LfoHz(int b) {
    return Curves().lfoHz[std::clamp(b, 0, 100)];
}

inline double CutoffSemitones(int b) {
    return ClampByte(b, 100) * kSoundCurves.cutoffSemitonesPerStep;
}

inline double ResonanceQ(int b) {
    return Curves().resonanceQ[std::clamp(b, 0, 30)];
}

inline double PulseDuty(double storedWidth) {
    const double w = std::clamp(storedWidth, 0.0, 100.0) / 100.0;
    return 0.5 - (0.5 - kSoundCurves.pulseMinDuty) * w;
}

// Equal-power pan from stored 0-14.
inline double PanAngle(int b) {
    return ClampByte(b, 14) / 14.0 * 1.5707963267948966;
}

} // namespace varnock
