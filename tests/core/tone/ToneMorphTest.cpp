/*
 * Checks blending two tones with a fader, the locks that hold groups of bytes back, and the list
 * of bytes that differ between two tones. MorphTone returns a new record and picks a rule for each
 * byte by its kind: numbers are interpolated, while choices such as waveforms switch over at the
 * middle. ToneLocks works the same way for morphing and mutation: a locked byte keeps the value of
 * the starting tone. ChangedRuns joins neighbouring changed bytes into runs of start and length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tone/ChangedRuns.h"
#include "core/tone/ToneLocks.h"
#include "core/tone/ToneMorph.h"
#include "core/tone/ToneMutation.h"

using namespace varnock;

namespace {

// Two tones that differ in every byte, with no byte in any range of its own.
ToneRecord Ramp(int start) {
    ToneRecord tone{};
    for (int i = 0; i < kToneRecordSize; ++i) {
        // Ramp(0) stays within 0 to 63 and Ramp(64) within 64 to 127, so the same byte in both
        // differs by exactly 64.
        tone[i] = static_cast<std::uint8_t>(start + i % 64);
    }
    return tone;
}

constexpr int P1 = PartialStart(1); // a partial that is neither the first nor the last

} // namespace

TEST(MorphTone, TheFaderEndsGiveTheTonesExactly) {
    const ToneRecord a = Ramp(0);
    const ToneRecord b = Ramp(64);
    const ToneLocks none;
    // The ends must give exact copies although many of these values lie outside their parameter's
    // range, so no clamping may happen there.
    EXPECT_EQ(MorphTone(a, b, 0, none), a);
    EXPECT_EQ(MorphTone(a, b, kMorphEnd, none), b);
    // Positions beyond the fader are treated as its ends.
    EXPECT_EQ(MorphTone(a, b, -5, none), a);
    EXPECT_EQ(MorphTone(a, b, kMorphEnd + 5, none), b);
}

TEST(MorphTone, EachKindBlendsByItsRuleAroundTheMiddle) {
    // One byte with its start and end value and the results just below and at the middle. The pair
    // of results tells a blend, which hardly moves, from a switch, which jumps.
    struct Case {
        const char* what;
        int offset;
        std::uint8_t a;
        std::uint8_t b;
        std::uint8_t before; // at 49.9 %
        std::uint8_t middle; // at 50 %
    };
    // From 10 to 91 the middle is 50.5 and rounds up to 51, while 49.9 % gives 50.4 and so 50.
    // Downwards, 49.9 % is 50.6, so both give 51. For the resonance the middle would be 45, which
    // is cut to 30. Bias points 10 and 100 lie on different sides, so they switch instead of
    // blending.
    const Case cases[] = {
        {"Number, rounded half up", P1 + kPartialTvaLevel, 10, 91, 50, 51},
        {"Number, downwards", P1 + kPartialTvaLevel, 91, 10, 51, 51},
        {"Number with a minimum", P1 + kPartialPitchFine, 0, 100, 50, 50},
        {"Number beyond its range is clamped", P1 + kPartialTvfResonance, 0, 90, 30, 30},
        {"Note", P1 + kPartialPitchCoarse, 24, 60, 42, 42},
        {"BiasPoint on one side", P1 + kPartialTvaBiasPoint1, 10, 20, 15, 15},
        {"BiasPoint across sides", P1 + kPartialTvaBiasPoint2, 10, 100, 10, 100},
        {"KeyFollow", P1 + kPartialTvfKeyFollow, 0, 14, 0, 14},
        {"OffOn", P1 + kPartialPitchBender, 0, 1, 0, 1},
        {"waveform and bank", P1 + kPartialWaveform, 0, 3, 0, 3},
        {"PCM wave", P1 + kPartialPcmWave, 0, 127, 0, 127},
        {"carried", P1 + kPartialTvaEnvCarried, 0, 100, 0, 100},
        {"structure", kToneStructure34, 0, 12, 0, 12},
        {"partial mute", kTonePartialMute, 0, 15, 0, 15},
        {"envelope mode", kToneEnvMode, 0, 1, 0, 1},
        {"name", kToneName + 3, 'A', 'z', 'A', 'z'},
    };
    const ToneLocks none;
    for (const Case& c : cases) {
        ToneRecord a{};
        ToneRecord b{};
        a[c.offset] = c.a;
        b[c.offset] = c.b;
        // The other bytes are zero in both tones, so only the byte under test is compared.
        EXPECT_EQ(MorphTone(a, b, kMorphMiddle - 1, none)[c.offset], c.before) << c.what;
        EXPECT_EQ(MorphTone(a, b, kMorphMiddle, none)[c.offset], c.middle) << c.what;
    }
}

// The fader stands at its end, where an unlocked byte equals b and a locked one equals a. As the
// two tones differ everywhere, one missing or extra byte in a group is noticed.
TEST(MorphTone, EachLockKeepsExactlyItsGroupsBytes) {
    struct Range {
        int first;
        int last;
    };
    struct Case {
        const char* what;
        ToneLocks locks;
        std::vector<Range> kept; // tone offsets
    };
    auto common = [](CommonGroup group) {
        ToneLocks locks;
        locks.Set(group, true);
        return locks;
    };
    // Locks a group in the second partial only. Equal groups in the other partials must still
    // follow b.
    auto partial = [](PartialGroup group) {
        ToneLocks locks;
        locks.Set(1, group, true);
        return locks;
    };
    // Ranges include both ends. The structure group skips byte 12, which has its own lock, and the
    // partial groups together cover offsets 0 to 57 without a gap or overlap.
    const Case cases[] = {
        {"name", common(CommonGroup::Name), {{0, 9}}},
        {"structure and envelope mode", common(CommonGroup::Structure), {{10, 11}, {13, 13}}},
        {"partial mute", common(CommonGroup::PartialMute), {{12, 12}}},
        {"pitch and its LFO", partial(PartialGroup::Pitch), {{P1, P1 + 3}, {P1 + 20, P1 + 22}}},
        {"wave, PCM and pulse", partial(PartialGroup::Wave), {{P1 + 4, P1 + 7}}},
        {"pitch envelope", partial(PartialGroup::PitchEnv), {{P1 + 8, P1 + 19}}},
        {"TVF", partial(PartialGroup::Tvf), {{P1 + 23, P1 + 27}}},
        {"TVF envelope", partial(PartialGroup::TvfEnv), {{P1 + 28, P1 + 40}}},
        {"TVA", partial(PartialGroup::Tva), {{P1 + 41, P1 + 46}}},
        {"TVA envelope", partial(PartialGroup::TvaEnv), {{P1 + 47, P1 + 57}}},
    };
    const ToneRecord a = Ramp(0);
    const ToneRecord b = Ramp(64);
    for (const Case& c : cases) {
        const ToneRecord morphed = MorphTone(a, b, kMorphEnd, c.locks);
        for (int i = 0; i < kToneRecordSize; ++i) {
            bool kept = false;
            for (const Range& range : c.kept) {
                kept = kept || (i >= range.first && i <= range.last);
            }
            EXPECT_EQ(morphed[i], kept ? a[i] : b[i]) << c.what << ", byte " << i;
        }
    }
}

TEST(ChangedRuns, GivesOnlyTheBytesThatDiffer) {
    struct Case {
        const char* what;
        std::vector<int> changed;
        std::vector<ByteRun> runs;
    };
    // A run is written as start and length. Bytes 20 and 22 give two runs because 21 is unchanged,
    // and the last case needs a run that is still open when the record ends.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one byte", {20}, {{20, 1}}},
        {"neighbours join", {20, 21, 22}, {{20, 3}}},
        {"a gap splits", {20, 22}, {{20, 1}, {22, 1}}},
        {"both ends", {0, kToneRecordSize - 1}, {{0, 1}, {kToneRecordSize - 1, 1}}},
    };
    const ToneRecord before = Ramp(0);
    for (const Case& c : cases) {
        ToneRecord after = before;
        for (int i : c.changed) {
            // Flipping bit 6 changes any value, and as the ramp stays below 64 the result stays
            // within seven bits.
            after[i] ^= 0x40;
        }
        EXPECT_EQ(ChangedRuns(before, after), c.runs) << c.what;
    }
}

// Both forms must use the random numbers in the same order and count; one extra draw would shift
// the bytes that follow.
TEST(MutateTone, FullAmountWithoutLocksIsThePlainMutation) {
    const ToneRecord start = Ramp(0);
    for (int seed : {0, 1, 2, 4711, 12345, 0x8000, 0xFFFF}) {
        ToneRecord plain = start;
        ToneRecord withLocks = start;
        MutateTone(plain, static_cast<std::uint16_t>(seed));
        MutateTone(withLocks, static_cast<std::uint16_t>(seed), ToneLocks{}, kFullMutation);
        EXPECT_EQ(withLocks, plain) << "seed " << seed;
    }
}

TEST(MutateTone, AmountAndLocksHoldTheToneBack) {
    const ToneRecord start = Ramp(0);
    constexpr std::uint16_t kSeed = 4711;
    ToneRecord full = start;
    MutateTone(full, kSeed);

    ToneRecord none = start;
    // With amount 0 the name is still replaced, but all bytes after it stay as they were.
    MutateTone(none, kSeed, ToneLocks{}, 0);
    EXPECT_EQ(std::string(none.begin(), none.begin() + kToneNameSize), kMutationName);
    EXPECT_TRUE(
        std::equal(none.begin() + kToneNameSize, none.end(), start.begin() + kToneNameSize));

    ToneLocks locks;
    locks.Set(CommonGroup::Name, true);
    // The name and one envelope of the third partial are locked, so both kinds of lock are active
    // at once.
    locks.Set(2, PartialGroup::TvaEnv, true);
    ToneRecord locked = start;
    MutateTone(locked, kSeed, locks, kFullMutation);
    for (int i = 0; i < kToneRecordSize; ++i) {
        // An unlocked byte must equal the fully mutated tone, so locking a group may not shift the
        // random draws for the bytes outside it.
        EXPECT_EQ(locked[i], locks.LocksByte(i) ? start[i] : full[i]) << "byte " << i;
    }
    // Makes sure that the locks did not simply stop the whole mutation.
    EXPECT_NE(locked, start);
}
