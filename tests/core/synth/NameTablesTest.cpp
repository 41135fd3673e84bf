/*
 * Checks the fixed name tables and the lookups on them: tone names, PCM wave names with their sort
 * order, and the word lists for parameter values. The tone names live in a SynthMemory, where the
 * built-in groups are filled from the start and group 2 is writable; the wave names and words are
 * constant. Lookups by number answer "?" for an index outside the table, so a bad byte from the
 * instrument shows up as text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/synth/PcmWaveNames.h"
#include "core/synth/SynthMemory.h"
#include "core/synth/ToneNames.h"
#include "core/synth/WordLists.h"

namespace varnock {
namespace {

TEST(ToneNames, BuiltInRowsArePaddedToTen) {
    SynthMemory memory;
    const auto& t = memory.toneNames;
    EXPECT_EQ(ToneName(t, 3, 63), "OFF       ");
    EXPECT_EQ(ToneName(t, 1, 0), "Fantasy   ");
    EXPECT_EQ(ToneName(t, 0, 44), "Horn      ");
    EXPECT_EQ(ToneName(t, 0, 63), "Harmonica ");
    EXPECT_EQ(ToneName(t, 1, 63), "JungleTune");
    EXPECT_EQ(ToneName(t, 3, 0), "ClsdHiHat1");
    // A row is group * 64 + number, so these are the first and last rows of the built-in groups on
    // either side of group 2. Byte 10 ends the ten-character name.
    for (int row : {0, 127, 192, 255}) {
        EXPECT_EQ(t[row][10], '\0') << row;
    }
}

TEST(ToneNames, InternalRowsAreEmptyUntilSet) {
    SynthMemory memory;
    auto& t = memory.toneNames;
    EXPECT_EQ(ToneName(t, 2, 0), "");
    // The text is longer than a name, and only its first ten characters may be kept.
    SetInternalToneName(t, 5, "My Tone   extra");
    EXPECT_EQ(ToneName(t, 2, 5), "My Tone   ");
    ClearInternalToneNames(t);
    // Rows 128 to 191 are group 2, that is 2 * 64 up to 2 * 64 + 63. Each byte must be zero again,
    // not just the first.
    for (int row = 128; row < 192; ++row) {
        for (char c : t[row]) {
            ASSERT_EQ(c, '\0');
        }
    }
    EXPECT_EQ(ToneName(t, 0, 0), "AcouPiano1");
}

TEST(ToneNames, OutOfRangeIsVisibleNotACrash) {
    SynthMemory memory;
    EXPECT_EQ(ToneName(memory.toneNames, 200, 0), "?");
    // Number 64 needs its own check: 0 * 64 + 64 would be a valid row, the first one of group 1.
    EXPECT_EQ(ToneName(memory.toneNames, 0, 64), "?");
    EXPECT_EQ(ToneName(memory.toneNames, -1, 0), "?");
    SetInternalToneName(memory.toneNames, 64, "xxxxxxxxxx"); // ignored
    // Without a range check, number 64 would have written to row 128 + 64 = 192, which is this
    // name.
    EXPECT_EQ(ToneName(memory.toneNames, 3, 0), "ClsdHiHat1");
    EXPECT_EQ(ToneGroupLetter(2), "i");
    EXPECT_EQ(ToneGroupLetter(4), "?");
}

TEST(PcmWaveNames, SpellingAsTheInstrumentShowsIt) {
    // The spelling must match character for character. Numbers below 10 are padded to two places
    // in the Loop and Jam names; Loop 1 to 64 fill waves 158 to 221, and Jam 1 to 34 fill 222 to
    // 255.
    const std::pair<int, const char*> cases[] = {
        {0, "Bass Drum 1"},
        {12, "Crash Cymbal 2  LP"},
        {100, "Sprectrum  1  LP"},
        {109, "Sprectrum 10  LP"},
        {140, "Crash Cymbal 2*  LP"},
        {157, "Cabasa*"},
        {158, "Loop  1"},
        {166, "Loop  9"},
        {167, "Loop 10"},
        {221, "Loop 64"},
        {222, "Jam  1  LP"},
        {231, "Jam 10  LP"},
        {255, "Jam 34  LP"},
        {256, "?"},
        {-1, "?"},
    };
    for (const auto& [wave, name] : cases) {
        EXPECT_EQ(PcmWaveName(wave), name) << wave;
    }
    // The longest name, "Crash Cymbal 2*  LP", has exactly 19 characters.
    for (int w = 0; w < kPcmWaveCount; ++w) {
        ASSERT_LE(PcmWaveName(w).size(), 19u) << w;
    }
}

TEST(PcmWaveNames, StarredBankRepeatsTheFirstThirty) {
    for (int w = 0; w < 30; ++w) {
        std::string plain(PcmWaveName(w));
        const auto lp = plain.find("  LP");
        // The star goes before the "  LP" mark, not at the end: wave 12, "Crash Cymbal 2  LP",
        // becomes "Crash Cymbal 2*  LP" at 140.
        std::string starred = lp == std::string::npos ? plain + "*" : plain.insert(lp, "*");
        EXPECT_EQ(PcmWaveName(128 + w), starred) << w;
    }
}

TEST(PcmSortOrder, IsTheAlphabeticalPermutation) {
    const unsigned char* order = PcmSortOrder();
    // 256 different byte values can only be the numbers 0 to 255, each once, so the size alone
    // proves a permutation.
    const std::set<int> seen(order, order + kPcmWaveCount);
    EXPECT_EQ(seen.size(), 256u);
    const int begins[] = {61, 82, 32, 33, 25, 153, 0, 128, 1, 129, 2, 130, 22, 150, 44, 29};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(order[i], begins[i]) << i;
    }
    const int ends[] = {90, 70, 71, 51, 48, 49};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(order[250 + i], ends[i]) << i;
    }
    // Neighbours must rise strictly with and without regard to case, so a binary search on the
    // names would work either way.
    for (int p = 1; p < kPcmWaveCount; ++p) {
        std::string a(PcmWaveName(order[p - 1])), b(PcmWaveName(order[p]));
        ASSERT_LT(a, b);
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        ASSERT_LT(a, b) << "case-blind order differs at " << p;
    }
    EXPECT_EQ(PcmSortedWave(0), 61);
    // The inverse of PcmSortedWave: wave 61 stands first, so its position is 0, and wave 49 stands
    // last at 255. Out of range, both answer -1 and not a valid index.
    EXPECT_EQ(PcmSortedPosition(61), 0);
    EXPECT_EQ(PcmSortedPosition(49), 255);
    EXPECT_EQ(PcmSortedWave(256), -1);
    EXPECT_EQ(PcmSortedPosition(300), -1);
}

TEST(WordLists, LookupByStoredByte) {
    // The last valid index of a list appears here beside the first invalid ones: 8 of 9 reverb
    // modes and 16 of 17 key follow values, against 2 for OffOn.
    EXPECT_EQ(Word(WordList::ReverbMode, 8), "OFF");
    EXPECT_EQ(Word(WordList::KeyMode, 2), "SPLIT");
    EXPECT_EQ(Word(WordList::KeyFollow, 16), "s2");
    EXPECT_EQ(Word(WordList::AssignMode, 3), "m/first");
    EXPECT_EQ(Word(WordList::EnvMode, 1), "No sustain");
    EXPECT_EQ(Word(WordList::Waveform, 1), "SAWTOOTH");
    EXPECT_EQ(Word(WordList::Note, 11), "B");
    EXPECT_EQ(Word(WordList::OffOn, 2), "?");
    EXPECT_EQ(Word(WordList::KeyMode, 255), "?");
    EXPECT_EQ(Word(WordList::Note, -1), "?");
    EXPECT_EQ(Words(WordList::ReverbMode).size(), 9u);
    EXPECT_EQ(Words(WordList::KeyFollow).size(), 17u);
}

} // namespace
} // namespace varnock
