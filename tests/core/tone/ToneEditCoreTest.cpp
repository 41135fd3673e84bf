/*
 * Checks the editing steps on a tone record: copying partials, random mutation, and the outlines
 * drawn for envelopes. A record is a common part followed by four partials, and Partial gives a
 * view into it, so writing through the view changes the tone itself. The mutation is driven by
 * MutationRandom alone, which makes a result repeatable from its 16-bit seed. The envelope
 * functions only read a partial and return a polygon with marker lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/tone/EnvelopeShape.h"
#include "core/tone/PartialClipboard.h"
#include "core/tone/ToneMutation.h"
#include "core/tone/ToneParameterTable.h"

using namespace varnock;

namespace {

// Offsets within a partial that the mutation has to leave as they are.
constexpr int kCarried[] = {18, 35, 39, 52, 56};

// A valid tone whose carried bytes hold marks no mutation may touch.
ToneRecord MarkedTone() {
    ToneRecord tone{};
    for (int p = 0; p < kPartialCount; ++p) {
        PartialRecord partial = Partial(tone, p);
        for (int j = 0; j < kPartialRecordSize; ++j) {
            // Offsets without a table entry give null and stay zero. The others get half their
            // maximum, which is valid and leaves room to change in both directions.
            if (const ToneParameter* entry = ToneParameterAt(ToneParameterForOffset(j))) {
                partial[j] = static_cast<std::uint8_t>(entry->StoredMaximum() / 2);
            }
        }
        for (int j : kCarried) {
            // Runs after the table loop so that the marks win. They differ from byte to byte, 0x72
            // at offset 18 and 0x73 at 35 for example, so bytes that were swapped would show too.
            partial[j] = static_cast<std::uint8_t>(0x70 + j % 16);
        }
    }
    return tone;
}

std::string Name(const ToneRecord& tone) {
    return std::string(tone.begin(), tone.begin() + kToneNameLength);
}

} // namespace

TEST(PartialClipboard, PasteBeforeAnyCopyLeavesThePartialAlone) {
    PartialClipboard clipboard;
    ToneRecord tone = MarkedTone();
    const ToneRecord before = tone;
    EXPECT_FALSE(clipboard.Full());
    // False tells the caller that nothing was pasted, and the target must stay as it was.
    EXPECT_FALSE(clipboard.PasteInto(Partial(tone, 0)));
    EXPECT_EQ(tone, before);
}

TEST(PartialClipboard, KeepsItsOwnCopyAndEachCopyOverwritesIt) {
    ToneRecord source{};
    for (int i = 0; i < kToneRecordSize; ++i) {
        // The running numbers make the partials differ: partial index 1 starts at byte 72 with the
        // value 72, index 2 at byte 130 with the value 2.
        source[i] = static_cast<std::uint8_t>(i % 128);
    }
    PartialClipboard clipboard;
    clipboard.Copy(Partial(source, 1));
    // Needed for the comparisons below, because the next line wipes the partial in source. A
    // clipboard that kept a view instead of the bytes would paste zeros.
    const ToneRecord copied = source;
    std::ranges::fill(Partial(source, 1), 0); // the source changes after the copy

    ToneRecord target{};
    ASSERT_TRUE(clipboard.PasteInto(Partial(target, 3)));
    EXPECT_TRUE(std::ranges::equal(Partial(target, 3), Partial(copied, 1)));
    // The paste went into the last partial, so all bytes before it must still be zero.
    EXPECT_TRUE(std::ranges::all_of(target.begin(), target.begin() + PartialStart(3),
                                    [](std::uint8_t b) { return b == 0; }));

    clipboard.Copy(Partial(copied, 2));
    ASSERT_TRUE(clipboard.PasteInto(Partial(target, 0)));
    EXPECT_TRUE(std::ranges::equal(Partial(target, 0), Partial(copied, 2)));
}

// The exact numbers matter: a change to the generator would turn the same seed into a different
// tone.
TEST(MutationRandom, FollowsTheLinearCongruentialSequence) {
    MutationRandom zero(0);
    EXPECT_EQ(zero.Next(), 0);
    EXPECT_EQ(zero.Next(), 346);
    EXPECT_EQ(zero.Next(), 130);
    EXPECT_EQ(zero.Next(), 10982);
    MutationRandom other(12345);
    EXPECT_EQ(other.Next(), 15301);
    EXPECT_EQ(other.Next(), 24996);
    EXPECT_EQ(other.Next(), 10921);
}

// Every seed of the 16-bit range: each byte stays inside its stored range,
// and every mutable byte is changed by some seed.
TEST(MutateTone, EverySeedKeepsEveryByteInItsRange) {
    const ToneRecord start = MarkedTone();
    ToneRecord changedSomewhere{};
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int seed = 0; seed <= 0xFFFF; ++seed) {
        ToneRecord tone = start;
        MutateTone(tone, static_cast<std::uint16_t>(seed));
        ASSERT_EQ(Name(tone), "mutation  ");
        ASSERT_LT(tone[kToneStructure12], 13);
        ASSERT_LT(tone[kToneStructure34], 13);
        ASSERT_LT(tone[kTonePartialMute], 16);
        ASSERT_LT(tone[kToneEnvMode], 2);
        for (int p = 0; p < kPartialCount; ++p) {
            // as_const selects the read-only view, so the checks can't alter the tone.
            ConstPartialRecord partial = Partial(std::as_const(tone), p);
            ASSERT_LT(partial[kPartialWaveform], 4);
            ASSERT_LT(partial[kPartialPcmWave], 128);
            for (int j : kCarried) {
                ASSERT_EQ(partial[j], Partial(start, p)[j]) << "partial " << p << " byte " << j;
            }
            for (int j = 0; j < kPartialRecordSize; ++j) {
                if (const ToneParameter* entry = ToneParameterAt(ToneParameterForOffset(j))) {
                    ASSERT_LE(partial[j], entry->StoredMaximum())
                        << entry->name << " partial " << p << " seed " << seed;
                }
            }
        }
        // Starts at byte 10, the first after the name. The name is rewritten for each seed and
        // would say nothing about the mutation.
        for (int i = kToneCommonSize - 4; i < kToneRecordSize; ++i) {
            // Collects over all seeds; a byte stays set once any seed has changed it.
            changedSomewhere[i] |= tone[i] != start[i];
        }
    }
    for (int p = 0; p < kPartialCount; ++p) {
        for (int j = 0; j < kPartialRecordSize; ++j) {
            const bool carried = std::ranges::count(kCarried, j) > 0;
            // Works in both directions: a carried byte may never have changed, and any other byte
            // must have changed at least once, so a forgotten parameter fails as well.
            EXPECT_EQ(changedSomewhere[PartialStart(p) + j] != 0, !carried)
                << "partial " << p << " byte " << j;
        }
    }
    for (int i = kToneStructure12; i <= kToneEnvMode; ++i) {
        EXPECT_TRUE(changedSomewhere[i]) << "common byte " << i;
    }
}

TEST(MutateTone, TheSeedDecidesTheResult) {
    ToneRecord a = MarkedTone();
    ToneRecord b = MarkedTone();
    ToneRecord c = MarkedTone();
    MutateTone(a, 4711);
    MutateTone(b, 4711);
    // A seed one higher must already lead to another tone.
    MutateTone(c, 4712);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// Seed 0 draws 0 first: structure 1 & 2 is mutated, to the second draw 346 mod 13.
TEST(MutateTone, TheFirstDrawsDecideTheStructure) {
    ToneRecord tone = MarkedTone();
    // Starts from 12 so that the change is visible: 346 = 26 * 13 + 8, and the byte must become 8.
    tone[kToneStructure12] = 12;
    MutateTone(tone, 0);
    EXPECT_EQ(tone[kToneStructure12], 346 % 13);
}

namespace {

// Sets offset and value pairs in the first partial and leaves the rest of the tone zero.
ToneRecord ToneWith(std::initializer_list<std::pair<int, int>> partialBytes) {
    ToneRecord tone{};
    for (auto [offset, value] : partialBytes) {
        Partial(tone, 0)[offset] = static_cast<std::uint8_t>(value);
    }
    return tone;
}

} // namespace

TEST(EnvelopeShape, FlatPitchEnvelopeLiesOnTheCentreLine) {
    // 50 is the centre level and the times are 0, so height may not vary anywhere, while the fixed
    // points at x = 325 and x = 425 keep their places.
    const ToneRecord tone =
        ToneWith({{15, 50}, {16, 50}, {17, 50}, {19, 50}, {11, 0}, {12, 0}, {13, 0}, {14, 0}});
    const EnvelopeShape shape = PitchEnvelopeShape(Partial(tone, 0));
    ASSERT_EQ(shape.polygon.size(), 9u);
    for (const EnvPoint& point : shape.polygon) {
        EXPECT_EQ(point.y, 50);
    }
    EXPECT_EQ(shape.polygon[5], (EnvPoint{325, 50}));
    EXPECT_EQ(shape.polygon[7], (EnvPoint{425, 50}));
    for (const EnvMarker& marker : shape.markers) {
        EXPECT_EQ(marker.y0, marker.y1);
    }
}

TEST(EnvelopeShape, PitchPointsComeFromTheirBytes) {
    // Times add up along x: 10, then 10 + 20 = 30, then 30 + 30 = 60. The release starts at 325
    // and takes byte 14, so 325 + 40 = 365. Byte 18 holds 99, which must not appear in the result.
    const ToneRecord tone = ToneWith(
        {{11, 10}, {12, 20}, {13, 30}, {14, 40}, {15, 60}, {16, 70}, {17, 80}, {18, 99}, {19, 5}});
    const EnvelopeShape shape = PitchEnvelopeShape(Partial(tone, 0));
    const std::vector<EnvPoint> polygon{{0, 50},   {0, 60},  {10, 70}, {30, 80}, {60, 50},
                                        {325, 50}, {365, 5}, {425, 5}, {425, 50}};
    EXPECT_EQ(shape.polygon, polygon);
    // A marker is an x with two heights, drawn here from the centre line at 50 to the level
    // reached.
    const std::vector<EnvMarker> markers{{10, 50, 70}, {30, 50, 80}, {365, 50, 5}};
    EXPECT_EQ(shape.markers, markers);
}

TEST(EnvelopeShape, LevelEnvelopesReadTheirOwnBytes) {
    // Lists the offsets each envelope uses, so one body can check both. The sustain byte does not
    // follow level2 directly: offsets 56 and 39 in between are carried bytes.
    struct Case {
        const char* name;
        EnvelopeShape (*shape)(ConstPartialRecord);
        int time1, time4, level1, level2, sustain;
    };
    const Case cases[] = {
        {"TVA", TvaEnvelopeShape, 49, 53, 54, 55, 57},
        {"TVF", TvfEnvelopeShape, 32, 36, 37, 38, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToneRecord tone{};
        PartialRecord partial = Partial(tone, 0);
        // The carried bytes and the other envelope's bytes keep 77, so reading a wrong offset
        // would bring that number into the polygon.
        std::ranges::fill(partial, 77); // bytes that take no part must not show up
        partial[c.time1] = 100;
        partial[c.time1 + 1] = 100;
        partial[c.time1 + 2] = 100;
        partial[c.time4] = 100;
        partial[c.level1] = 100;
        partial[c.level2] = 30;
        partial[c.sustain] = 20;
        const EnvelopeShape shape = c.shape(Partial(std::as_const(tone), 0));
        // The levels rest on 0 here, not on 50. Three times of 100 reach x = 300, the sustain
        // level holds to 325, and the last time of 100 ends at 425.
        const std::vector<EnvPoint> polygon{{0, 0},    {100, 100}, {200, 30},
                                            {300, 20}, {325, 20},  {425, 0}};
        EXPECT_EQ(shape.polygon, polygon);
        const std::vector<EnvMarker> markers{{100, 0, 100}, {200, 0, 30}, {300, 0, 20}};
        EXPECT_EQ(shape.markers, markers);
    }
}
