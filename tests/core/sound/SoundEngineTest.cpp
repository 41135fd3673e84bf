// The engine measured on what it renders: pitch, envelope, spectrum, ring
// products, partial counts and key modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "SignalMeasures.h"
#include "SoundFixture.h"
#include "core/sound/SoundCurves.h"

namespace varnock::testing {
namespace {

constexpr double kC4 = 261.6255653005986;

// Equal-tempered shift; semis may be fractional or negative, so 0.5 is 50 cents up.
double Semitones(double hz, double semis) {
    return hz * std::exp2(semis / 12.0);
}

// A view into signal, not a copy, so the vector must outlive the result; callers therefore keep
// the output of Render in a variable. The end is clamped to the signal, but the start is not: from
// must be non-negative and lie within it.
std::span<const float> Seconds(const std::vector<float>& signal, double from, double to) {
    const auto first = static_cast<std::size_t>(from * kRate);
    const auto last = std::min(signal.size(), static_cast<std::size_t>(to * kRate));
    return std::span<const float>(signal).subspan(first, last - first);
}

// Gives access to the bytes inside image, so writing through the result edits the image that the
// player renders.
PartialRecord FirstPartial(SoundImage& image, int tone = 0) {
    return Partial(image.tones[tone], 0);
}

// Stored bytes, not musical units: coarse 36 and fine 50 leave the pitch alone, coarse counts
// semitones and fine counts cents, and key follow 11 tracks the keyboard one to one.
struct PitchCase {
    const char* what;
    int coarse;
    int fine;
    int keyFollow;
    int key;
    int masterTune;
    int bend; // 14-bit, 8192 centre
    double expectedHz;
};

class SquarePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SquarePitch, MeasuredByZeroCrossings) {
    const PitchCase& c = GetParam();
    Player player;
    auto partial = FirstPartial(player.image);
    partial[kPartialPitchCoarse] = static_cast<std::uint8_t>(c.coarse);
    partial[kPartialPitchFine] = static_cast<std::uint8_t>(c.fine);
    partial[kPartialPitchKeyFollow] = static_cast<std::uint8_t>(c.keyFollow);
    player.image.system[kSystemMasterTune] = static_cast<std::uint8_t>(c.masterTune);
    // Pitch bend carries its low seven bits first: the centre 8192 is sent as 0, 64 and the
    // maximum 16383 as 127, 127.
    player.Send(
        {0xE0, static_cast<std::uint8_t>(c.bend & 0x7F), static_cast<std::uint8_t>(c.bend >> 7)});
    player.NoteOn(c.key);
    const auto out = player.Render(1.0);
    // The first 0.1 s is skipped to leave out the onset. The tolerance of 0.2 % is about 3.5
    // cents, well below the smallest shift among the cases, 25 cents.
    EXPECT_NEAR(ZeroCrossingHz(Seconds(out, 0.1, 1.0), kRate), c.expectedHz, c.expectedHz * 0.002)
        << c.what;
}

// Key follow pivots on key 60: key 72 at one half moves 6 of its 12 semitones, and key 62 at 2
// moves 4 instead of 2. The bender's top value is 8191 steps above a centre of 8192, so it falls
// just short of the full two semitones.
INSTANTIATE_TEST_SUITE_P(
    Cases, SquarePitch,
    ::testing::Values(
        PitchCase{"C4 as played", 36, 50, 11, 60, 64, 8192, kC4},
        PitchCase{"coarse one octave up", 48, 50, 11, 60, 64, 8192, 2 * kC4},
        PitchCase{"coarse a fifth down", 29, 50, 11, 60, 64, 8192, Semitones(kC4, -7)},
        PitchCase{"fine +50 cents", 36, 100, 11, 60, 64, 8192, Semitones(kC4, 0.5)},
        PitchCase{"fine -25 cents", 36, 25, 11, 60, 64, 8192, Semitones(kC4, -0.25)},
        PitchCase{"key follow 1/2 an octave up", 36, 50, 7, 72, 64, 8192, Semitones(kC4, 6)},
        PitchCase{"key follow 0 ignores the key", 36, 50, 3, 84, 64, 8192, kC4},
        PitchCase{"key follow 2", 36, 50, 14, 62, 64, 8192, Semitones(kC4, 4)},
        PitchCase{"master tune at the top", 36, 50, 11, 60, 127, 8192, Semitones(kC4, 0.5)},
        PitchCase{"bender full up, range 2", 36, 50, 11, 60, 64, 16383,
                  Semitones(kC4, 2.0 * 8191 / 8192)}));

// RMS in 5 ms windows around a time.
double LevelAt(const std::vector<float>& out, double seconds) {
    // The window is 240 samples, slightly more than one period of C4 (3.8 ms), so a reading covers
    // a whole cycle. The time must be at least 2.5 ms, or the window would start before the
    // signal.
    return Rms(Seconds(out, seconds - 0.0025, seconds + 0.0025));
}

// All four times are equal, so the envelope can be read in units of t: level 1 at t, level 2 at
// 2t, the sustain level at 3t, and silence t after the release. The levels 100, 60, 80 make it
// fall and then rise, so a skipped or swapped stage breaks one of the comparisons.
TEST(TvaEnvelope, TimesAndLevelsOrderTheAmplitude) {
    Player player;
    auto partial = FirstPartial(player.image);
    partial[kPartialTvaEnvTime1] = 50;
    partial[kPartialTvaEnvTime1 + 1] = 50;
    partial[kPartialTvaEnvTime1 + 2] = 50;
    partial[kPartialTvaEnvLevel1] = 100;
    partial[kPartialTvaEnvLevel2] = 60;
    partial[kPartialTvaEnvSustainLevel] = 80;
    partial[kPartialTvaEnvTime4] = 50;
    const double t = EnvTimeSeconds(50);
    player.NoteOn(60);
    const auto held = player.Render(6 * t);
    player.NoteOff(60);
    // Times in this buffer count from the release, not from the start of the note.
    const auto released = player.Render(3 * t);

    const double early = LevelAt(held, 0.3 * t);
    const double attack = LevelAt(held, t);
    const double decayed = LevelAt(held, 2 * t);
    // Half a stage after the sustain level is reached; the reading at 5.5t must match it within 5
    // %, which shows that the level stands still.
    const double sustain = LevelAt(held, 3.5 * t);
    EXPECT_LT(early, 0.6 * attack);
    EXPECT_LT(decayed, 0.9 * attack) << "time 2 falls to level 2";
    EXPECT_GT(sustain, 1.1 * decayed) << "time 3 rises to the sustain level";
    EXPECT_NEAR(LevelAt(held, 5.5 * t), sustain, 0.05 * sustain) << "sustained while held";
    EXPECT_LT(LevelAt(released, 0.5 * t), 0.9 * sustain);
    EXPECT_LT(LevelAt(released, 2.5 * t), 1e-4) << "silent after time 4";
}

TEST(TvaEnvelope, NoSustainDecaysWhileTheKeyIsHeld) {
    // No note-off is sent in either run, so a fall in level can come only from the envelope mode.
    // The first run is the control: with the same bytes and mode 0, the level at 1.4 s stays
    // within 5 % of that at 0.05 s.
    for (const int envMode : {0, 1}) {
        Player player;
        player.image.tones[0][kToneEnvMode] = static_cast<std::uint8_t>(envMode);
        auto partial = FirstPartial(player.image);
        partial[kPartialTvaEnvTime4] = 40;
        player.NoteOn(60);
        const auto out = player.Render(1.5);
        const double start = LevelAt(out, 0.05);
        const double late = LevelAt(out, 1.4);
        if (envMode == 0) {
            EXPECT_NEAR(late, start, 0.05 * start) << "Normal holds the sustain";
        } else {
            EXPECT_LT(late, 0.01 * start) << "No sustain has decayed although held";
        }
    }
}

// Renders half a second and drops the first 0.2 s, leaving 14400 samples of the settled note. The
// default key is two octaves below C4, about 65 Hz, which places many harmonics around the cutoffs
// under test. The result is a copy, so it outlives the local player.
std::vector<float> HeldSaw(int cutoff, int resonance, int key = 36) {
    Player player;
    auto partial = FirstPartial(player.image);
    partial[kPartialWaveform] = 1;
    partial[kPartialTvfCutoff] = static_cast<std::uint8_t>(cutoff);
    partial[kPartialTvfResonance] = static_cast<std::uint8_t>(resonance);
    player.NoteOn(key);
    const auto out = player.Render(0.5);
    return {out.begin() + static_cast<std::ptrdiff_t>(0.2 * kRate), out.end()};
}

TEST(Tvf, LowerCutoffLowersTheSpectralCentroid) {
    // Large enough for the first cutoff to pass and become the reference. Each later one must lie
    // at least 20 % below its predecessor, so three steps bring the centroid to about half or
    // less.
    double previous = 1e9;
    for (const int cutoff : {90, 75, 60, 45}) {
        const double centroid = SpectralCentroidHz(HeldSaw(cutoff, 0), kRate);
        EXPECT_LT(centroid, 0.8 * previous) << "cutoff " << cutoff;
        previous = centroid;
    }
}

TEST(Tvf, ResonanceRaisesAPeakAtTheCutoff) {
    const int cutoff = 65;
    // Taken from the engine's own curves, so the band follows the cutoff if the tuning of those
    // curves changes.
    const double hz = kSoundCurves.cutoffBaseHz * std::exp2(CutoffSemitones(cutoff) / 12.0);
    // Power within 15 % of the cutoff, divided by power in a band well below it. The ratio cancels
    // overall loudness, so resonance that merely made the whole note louder or softer would not
    // pass.
    const auto peakShare = [&](int resonance) {
        const auto spectrum = PowerSpectrum(HeldSaw(cutoff, resonance));
        return BandPower(spectrum, 0.85 * hz, 1.15 * hz, kRate) /
               BandPower(spectrum, 0.3 * hz, 0.6 * hz, kRate);
    };
    EXPECT_GT(peakShare(30), 10.0 * peakShare(0));
}

struct RingCase {
    int structure;
    bool ring;
};

// The partials lie at 261.6 and 392.0 Hz, so their products fall at 653.6 and 130.4 Hz. Neither is
// a harmonic of either partial, so energy there comes from the ring modulator; the plain mix runs
// the same measurements as a control.
TEST(Structure, RingModulationGivesSumAndDifference) {
    for (const RingCase c : {RingCase{7, true}, RingCase{0, false}}) {
        Player player;
        ToneRecord& tone = player.image.tones[0];
        tone[kToneStructure12] = static_cast<std::uint8_t>(c.structure);
        // One bit per partial, a set bit letting it sound: 3 is partials 1 and 2.
        tone[kTonePartialMute] = 3;
        for (int p = 0; p < 2; ++p) {
            Partial(tone, p)[kPartialTvfCutoff] = 42; // near-sine partials
        }
        Partial(tone, 1)[kPartialPitchCoarse] = 43; // a fifth above
        player.NoteOn(60);
        const auto all = player.Render(1.2);
        const auto out = Seconds(all, 0.2, 1.2);
        const double f1 = kC4;
        const double f2 = Semitones(kC4, 7);
        const double sum = MagnitudeAt(out, f1 + f2, kRate);
        const double difference = MagnitudeAt(out, f2 - f1, kRate);
        // The louder of the two originals is the yardstick, so in ring mode both of them must be
        // at least ten times weaker than each product.
        const double originals = std::max(MagnitudeAt(out, f1, kRate), MagnitudeAt(out, f2, kRate));
        if (c.ring) {
            EXPECT_GT(sum, 10.0 * originals);
            EXPECT_GT(difference, 10.0 * originals);
        } else {
            EXPECT_GT(originals, 10.0 * std::max(sum, difference)) << "a plain mix has no products";
        }
    }
}

// The second part starts with no reserve, and the output must be exactly zero, not merely quiet.
// The second half plays a new note after raising the reserve on the same engine, which shows that
// the silence came from the reserve and not from the channel or the tone.
TEST(PartialReserve, ZeroSilencesAPart) {
    Player player;
    player.image.system[kSystemPartialReserve + 1] = 0;
    player.NoteOn(60, 100, 1);
    const auto silent = player.Render(0.2);
    EXPECT_EQ(Rms(silent), 0.0);
    player.image.system[kSystemPartialReserve + 1] = 4;
    player.NoteOn(62, 100, 1);
    EXPECT_GT(Rms(player.Render(0.2)), 0.01);
}

TEST(PartialReserve, NeverMoreThan32PartialsAndAPartKeepsToItsReserve) {
    struct Case {
        int mute; // partials per note
        int reserve;
        int notes;
        int expected; // partials sounding at the end
    };
    // Each case asks for more partials than the reserve holds: 17 notes of 2 want 34 and end at
    // 32. In the last case 3 notes of 2 want 6 with a reserve of 5, and the count ends at 4,
    // because a note's partials come in pairs and the fifth place stays empty.
    for (const Case c : {Case{1, 32, 33, 32}, Case{3, 32, 17, 32}, Case{15, 32, 9, 32},
                         Case{1, 4, 6, 4}, Case{3, 5, 3, 4}}) {
        Player player;
        player.image.tones[0][kTonePartialMute] = static_cast<std::uint8_t>(c.mute);
        player.image.system[kSystemPartialReserve] = static_cast<std::uint8_t>(c.reserve);
        int most = 0;
        for (int n = 0; n < c.notes; ++n) {
            player.NoteOn(40 + n);
            // The count is polled after very short renders, so a brief overshoot while a new note
            // displaces an old one is also caught, not just the final state.
            for (int block = 0; block < 4; ++block) {
                player.Render(16 / kRate);
                most = std::max(most, player.engine.PartialsPlaying());
            }
        }
        const auto out = player.Render(0.05);
        EXPECT_LE(most, 32) << "mute " << c.mute << ", " << c.notes << " notes";
        EXPECT_LE(most, c.reserve);
        EXPECT_EQ(player.engine.PartialsPlaying(), c.expected)
            << "mute " << c.mute << ", " << c.notes << " notes";
        EXPECT_GT(Rms(out), 0.01);
    }
}

struct KeyModeCase {
    int keyMode;
    int key;
    std::vector<double> expectedHz; // what sounds, lower tone an octave up
};

TEST(KeyMode, SplitSendsKeysBelowTheSplitPointToTheLowerTone) {
    // Split point stored 24 is C4: B3 is below it.
    const double b3 = Semitones(kC4, -1);
    // Key mode 0 sounds one tone, 1 both and 2 picks by key. The vectors name the pitches that
    // must be heard; the other pitches in the check below must be absent.
    for (const KeyModeCase& c : {KeyModeCase{2, 59, {2 * b3}}, KeyModeCase{2, 60, {kC4}},
                                 KeyModeCase{0, 59, {b3}}, KeyModeCase{1, 59, {b3, 2 * b3}}}) {
        Player player;
        player.image.mode = SynthMode::Performance;
        player.image.patch[kPatchKeyMode] = static_cast<std::uint8_t>(c.keyMode);
        auto lower = FirstPartial(player.image, kLowerToneTemp);
        // An octave above the upper tone's 36, so that the pitch alone tells which tone answered.
        // The plain tone is a square wave, which has no second harmonic, so the upper tone does
        // not leak into the octave.
        lower[kPartialPitchCoarse] = 48;
        for (int tone : {kLowerToneTemp, kUpperToneTemp}) {
            FirstPartial(player.image, tone)[kPartialTvfCutoff] = 50;
        }
        player.NoteOn(c.key);
        const auto all = player.Render(1.0);
        const auto out = Seconds(all, 0.2, 1.0);
        for (const double hz : {b3, 2 * b3, kC4}) {
            const bool expected =
                std::find(c.expectedHz.begin(), c.expectedHz.end(), hz) != c.expectedHz.end();
            const double magnitude = MagnitudeAt(out, hz, kRate);
            if (expected) {
                EXPECT_GT(magnitude, 0.02)
                    << "key mode " << c.keyMode << " key " << c.key << " at " << hz << " Hz";
            } else {
                EXPECT_LT(magnitude, 0.002)
                    << "key mode " << c.keyMode << " key " << c.key << " at " << hz << " Hz";
            }
        }
    }
}

// Edits the image between two renders of a held note. The new level must show in the second half
// of the first 256-frame block, while no sample-to-sample step may exceed the largest step at the
// final level by more than 5 %.
TEST(Edits, AMovedLevelIsHeardWithinOneBlockWithoutAClick) {
    Player player;
    FirstPartial(player.image)[kPartialTvfCutoff] = 40; // near-sine, small steps of its own
    FirstPartial(player.image)[kPartialTvaLevel] = 60;
    player.NoteOn(60);
    const auto before = player.Render(0.3);
    FirstPartial(player.image)[kPartialTvaLevel] = 100;
    const auto after = player.Render(0.3);

    const auto largestStep = [](std::span<const float> s) {
        float most = 0.0f;
        for (std::size_t i = 1; i < s.size(); ++i) {
            most = std::max(most, std::abs(s[i] - s[i - 1]));
        }
        return most;
    };
    const auto settledBefore = Seconds(before, 0.2, 0.3);
    const auto firstBlock = Seconds(after, 0.0, 256 / kRate);
    EXPECT_GT(Rms(Seconds(after, 0.2, 0.3)), 3.0 * Rms(settledBefore));
    EXPECT_GT(Rms(Seconds(after, 128 / kRate, 256 / kRate)), 1.05 * Rms(settledBefore))
        << "louder within the first block";
    // The level's own change makes the steps of a louder sine larger; a
    // click would be a step beyond that of the final level.
    EXPECT_LE(largestStep(firstBlock), 1.05f * largestStep(Seconds(after, 0.2, 0.3)));
}

// Largest difference between neighbouring samples, the measure of a click; zero for fewer than two
// samples.
float LargestStep(std::span<const float> s) {
    float most = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) {
        most = std::max(most, std::abs(s[i] - s[i - 1]));
    }
    return most;
}

// Any slider of a held note: the sound departs from the unedited one within
// the block after the edit, and no step on the way is larger than those of
// a note held at the settings the slider passes through.
TEST(Edits, EverySliderMoveIsHeardWithinOneBlockWithoutAClick) {
    using Byte = std::uint8_t& (*)(SoundImage&);
    // The accessor returns a reference to one byte of whatever image it is given, so one entry
    // serves to set up the steady notes, the edited note and its unedited twin.
    struct Case {
        const char* what;
        Byte byte;
        int from;
        int to;
    };
    const Byte cutoff = [](SoundImage& i) -> std::uint8_t& {
        return FirstPartial(i)[kPartialTvfCutoff];
    };
    const Case cases[] = {
        {"cutoff up", cutoff, 40, 80},
        {"cutoff down", cutoff, 80, 40},
        {"resonance",
         [](SoundImage& i) -> std::uint8_t& { return FirstPartial(i)[kPartialTvfResonance]; }, 0,
         30},
        {"pulse width",
         [](SoundImage& i) -> std::uint8_t& { return FirstPartial(i)[kPartialPulseWidth]; }, 0, 80},
        {"fine pitch",
         [](SoundImage& i) -> std::uint8_t& { return FirstPartial(i)[kPartialPitchFine]; }, 50, 90},
        {"part volume", [](SoundImage& i) -> std::uint8_t& { return i.system[kSystemVolume]; }, 40,
         100},
        {"part pan", [](SoundImage& i) -> std::uint8_t& { return i.system[kSystemPanpot]; }, 0, 14},
        {"master tune", [](SoundImage& i) -> std::uint8_t& { return i.system[kSystemMasterTune]; },
         0, 127},
    };
    constexpr double kEditAt = 0.3;
    constexpr double kBlock = 256 / kRate;
    // The cutoff is written before the case's own byte, so that the two cutoff cases overwrite it
    // and the others keep 60. The note is sent but nothing is rendered yet.
    const auto held = [](const Case& c, int value) {
        Player player;
        FirstPartial(player.image)[kPartialTvfCutoff] = 60;
        c.byte(player.image) = static_cast<std::uint8_t>(value);
        player.NoteOn(60);
        return player;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float bound = 0.0f;
        // Steady notes at eleven settings from one end to the other, for cutoff 40, 44, 48 up to
        // 80. The bound is the largest step among them, because an intermediate setting may have
        // larger steps than either end. Both channels count, as a pan move makes one of them
        // louder.
        for (int i = 0; i <= 10; ++i) {
            Player steady = held(c, c.from + (c.to - c.from) * i / 10);
            const auto left = steady.Render(0.2);
            bound = std::max({bound, LargestStep(Seconds(left, 0.1, 0.2)),
                              LargestStep(Seconds(steady.right, 0.1, 0.2))});
        }
        // Two identical players run side by side up to the edit, so any difference afterwards
        // comes from the changed byte alone.
        Player edited = held(c, c.from);
        Player kept = held(c, c.from);
        edited.Render(kEditAt);
        kept.Render(kEditAt);
        c.byte(edited.image) = static_cast<std::uint8_t>(c.to);
        const auto after = edited.Render(0.1);
        const auto unedited = kept.Render(0.1);

        double departed = 0.0;
        // Only the first 256 frames are compared, so a change that waited for the next block would
        // not count.
        for (std::size_t i = 0; i < static_cast<std::size_t>(kBlock * kRate); ++i) {
            departed = std::max(departed, static_cast<double>(std::abs(after[i] - unedited[i])));
        }
        EXPECT_GT(departed, 0.01) << "heard within the first block";
        EXPECT_LE(std::max(LargestStep(after), LargestStep(edited.right)), 1.05f * bound)
            << "a click";
    }
}

} // namespace
} // namespace varnock::testing
