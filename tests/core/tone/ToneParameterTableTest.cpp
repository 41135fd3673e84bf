/*
 * Checks the table that ties the bytes of a partial to editable parameters, and the texts shown
 * for them. The first tests look entries up by offset and by number, then read their names, steps,
 * graphs, texts and ranges. The next ones build tone records by hand, since the structure bytes
 * decide which partials play PCM and that in turn decides how the waveform byte is read and
 * captioned. The last test runs recorded factory tones through the same table and is skipped when
 * the recording cannot be read.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/synth/PcmWaveNames.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {
namespace {

// The entry that edits each partial byte, -1 where none does.
constexpr std::array<int, kPartialRecordSize> kEntryOfOffset{
    44, 45, 46, 50, -1, -1, 11, 12, 8,  9,  10, 0,  1,  2,  3,  4,  5,  6,  -1, 7,
    47, 48, 49, 28, 29, 30, 31, 32, 33, 34, 35, 43, 36, 37, 38, -1, 39, 40, 41, -1,
    42, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, -1, 24, 25, 26, -1, 27};

// Goes from offset to entry and back, so the two lookups cannot drift apart: offset 11 must give
// entry 0, and entry 0 must name offset 11. The array writes its gaps as -1, so kNoParameter has
// to be -1 too; with another value the branch below would dereference the null that entry -1
// yields.
TEST(ToneParameterTable, EveryPartialByteHasItsEntry) {
    for (int offset = 0; offset < kPartialRecordSize; ++offset) {
        const int entry = kEntryOfOffset[offset];
        EXPECT_EQ(ToneParameterForOffset(offset), entry) << "offset " << offset;
        if (entry != kNoParameter) {
            EXPECT_EQ(ToneParameterAt(entry)->offset, offset) << "entry " << entry;
        }
    }
    // kPartialRecordSize is the first offset past the record, so this pins the upper bound
    // exactly, while -1 pins the lower one.
    for (int offset : {-1, kPartialRecordSize, 255, 1000}) {
        EXPECT_EQ(ToneParameterForOffset(offset), kNoParameter) << offset;
    }
}

TEST(ToneParameterTable, EntriesOutsideTheTableAreAbsent) {
    EXPECT_EQ(ToneParameterAt(-1), nullptr);
    // The count itself is one past the last entry and must already give null; entry 50 below must
    // still be inside.
    EXPECT_EQ(ToneParameterAt(kToneParameterCount), nullptr);
    EXPECT_EQ(ToneParameterAt(0), &ToneParameterTable()[0]);
    EXPECT_EQ(ToneParameterAt(50), &ToneParameterTable()[50]);
}

TEST(ToneParameterTable, NamesAndStepsOfSampleEntries) {
    struct Case {
        int entry;
        std::string_view name;
        int lineStep;
        int pageStep;
    };
    const Case cases[] = {
        {0, "P-Env Time 1", 1, 5},
        {15, "TVA Bias Point 1", 1, 12},
        {19, "TVA-Env Time Key Follow", 1, 1},
        {20, "TVA-Env Time Velo Follow", 1, 1},
        {35, "TVF-Env Depth Key Follow", 1, 1},
        {43, "TVF-Env Time Key Follow", 1, 1},
        {44, "WG Pitch Coarse", 1, 12},
        {50, "WG Pitch Bender", 1, 1},
    };
    for (const Case& c : cases) {
        const ToneParameter* p = ToneParameterAt(c.entry);
        // Stops the test on a missing entry, because the lines below dereference the pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, c.name) << c.entry;
        EXPECT_EQ(p->lineStep, c.lineStep) << c.entry;
        EXPECT_EQ(p->pageStep, c.pageStep) << c.entry;
    }
    EXPECT_EQ(ToneParameterAt(20)->name.size(), 24u);
    EXPECT_EQ(ToneParameterAt(35)->name.size(), 24u);
}

// The graph follows the entry number and not the word "Env" in the name: entries 19, 20, 35 and 43
// are called TVA-Env or TVF-Env, yet they fall outside the three ranges and must have no graph.
TEST(ToneParameterTable, EnvelopeEntriesDriveTheirGraph) {
    for (int entry = 0; entry < kToneParameterCount; ++entry) {
        EnvGraph expected = EnvGraph::None;
        if (entry <= 7) {
            expected = EnvGraph::Pitch;
        } else if (entry >= 21 && entry <= 27) {
            expected = EnvGraph::Tva;
        } else if (entry >= 36 && entry <= 42) {
            expected = EnvGraph::Tvf;
        }
        EXPECT_EQ(ToneParameterAt(entry)->graph, expected) << entry;
    }
}

// The kind of an entry decides how its byte reads. Entry 44 is a note, so 60 is 60 / 12 = 5
// octaves above C1, which is C6. Entry 12 is a number starting at -7, so 14 reads 7. Numbers are
// not clamped: entry 45 starts at -50 and 255 reads 205. Bytes without a word, such as 17 for
// entry 46 or 2 for entry 50, read "?".
TEST(FormatParameter, ShowsStoredBytesByKind) {
    struct Case {
        int entry;
        std::uint8_t stored;
        std::string_view text;
    };
    const Case cases[] = {
        {44, 0, "C1"},   {44, 60, "C6"},   {44, 96, "C9"}, {15, 0, "<A1"}, {15, 63, "<C7"},
        {15, 64, ">A1"}, {15, 127, ">C7"}, {16, 0, "-12"}, {16, 12, "0"},  {46, 0, "-1"},
        {46, 3, "0"},    {46, 11, "1"},    {46, 16, "s2"}, {30, 14, "2"},  {12, 14, "7"},
        {12, 7, "0"},    {12, 0, "-7"},    {45, 0, "-50"}, {45, 50, "0"},  {50, 0, "Off"},
        {50, 1, "On"},   {13, 100, "100"}, {46, 17, "?"},  {50, 2, "?"},   {45, 255, "205"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatParameter(*ToneParameterAt(c.entry), c.stored), c.text)
            << "entry " << c.entry << " stored " << int(c.stored);
    }
}

// The range runs from the text of stored 0 to the text of the highest stored value, so entry 12
// gives -7..7 for bytes 0 to 14. Entries 30 and 46 both start at -1, but 30 ends at 2 and 46 goes
// on to s2. Entry numbers on either side of the table give "?" instead of a range.
TEST(RangeText, LowestAndHighestStoredValue) {
    struct Case {
        int entry;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "0..100"},  {4, "-50..50"},   {8, "0..10"},  {9, "0..3"},   {12, "-7..7"},
        {16, "-12..0"}, {15, "<A1..>C7"}, {29, "0..30"}, {30, "-1..2"}, {46, "-1..s2"},
        {44, "C1..C9"}, {50, "Off..On"},  {-1, "?"},     {51, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangeText(c.entry), c.text) << c.entry;
    }
}

TEST(FormatValue, AnyByteOfAnyKindGivesAShortText) {
    // Kinds 0 and 6 lie just outside the known ones and must come out as "?", which the checks
    // after the loop pin; they are included here so that an unknown kind still gives some text.
    for (int kind = 0; kind <= 6; ++kind) {
        for (int b = 0; b < 256; ++b) {
            // With these minimums a number runs from 0 - 128 = -128 up to 255 + 127 = 382, and a
            // note can fall below zero.
            for (int minimum : {-128, 0, 127}) {
                const std::string text = FormatValue(static_cast<DisplayKind>(kind),
                                                     static_cast<std::uint8_t>(b), minimum);
                ASSERT_FALSE(text.empty()) << kind << " " << b;
                ASSERT_LE(text.size(), 5u) << kind << " " << b << " " << text;
            }
        }
    }
    EXPECT_EQ(FormatValue(static_cast<DisplayKind>(0), 1, 0), "?");
    EXPECT_EQ(FormatValue(static_cast<DisplayKind>(6), 1, 0), "?");
    EXPECT_EQ(FormatValue(DisplayKind::Note, 0, 12), "C2");
    EXPECT_EQ(FormatValue(DisplayKind::Number, 0, -24), "-24");
}

// The rest of the record stays zero. Structure 0 has no PCM partial, so a test that sets one pair
// and leaves the other at 0 sees PCM only where it asked for it.
ToneRecord ToneWithStructures(std::uint8_t s12, std::uint8_t s34) {
    ToneRecord tone{};
    tone[kToneStructure12] = s12;
    tone[kToneStructure34] = s34;
    return tone;
}

TEST(IsPcmPartial, FollowsTheStructureOfEachPair) {
    // Stored structure -> PCM for the pair's first and second partial.
    struct Case {
        std::uint8_t structure;
        bool first;
        bool second;
    };
    const Case cases[] = {
        {0, false, false}, {1, false, false},  {2, true, false},    {3, true, false},
        {4, false, true},  {5, true, true},    {6, true, true},     {7, false, false},
        {8, true, true},   {9, false, false},  {10, true, false},   {11, false, true},
        {12, true, true},  {13, false, false}, {200, false, false}, {255, false, false},
    };
    // Each structure is tried in both pairs, with the other pair at 0, to show that partials 0 and
    // 1 read one structure byte and partials 2 and 3 the other. The values 13, 200 and 255 must
    // give no PCM at all.
    for (const Case& c : cases) {
        const ToneRecord upper = ToneWithStructures(c.structure, 0);
        const ToneRecord lower = ToneWithStructures(0, c.structure);
        EXPECT_EQ(IsPcmPartial(upper, 0), c.first) << int(c.structure);
        EXPECT_EQ(IsPcmPartial(upper, 1), c.second) << int(c.structure);
        EXPECT_FALSE(IsPcmPartial(upper, 2));
        EXPECT_EQ(IsPcmPartial(lower, 2), c.first) << int(c.structure);
        EXPECT_EQ(IsPcmPartial(lower, 3), c.second) << int(c.structure);
        EXPECT_FALSE(IsPcmPartial(lower, 0));
    }
    // Structure 12 makes both partials of a pair PCM, so here a false result can come only from
    // the partial number being out of range.
    const ToneRecord all = ToneWithStructures(12, 12);
    EXPECT_FALSE(IsPcmPartial(all, -1));
    EXPECT_FALSE(IsPcmPartial(all, 4));
}

TEST(PcmWave, BankTwoWhenTheWaveformByteIsAboveOne) {
    struct Case {
        std::uint8_t bankByte;
        std::uint8_t waveByte;
        int index;
        int bank;
        int number;
    };
    // The index is the wave byte, plus 128 when the bank byte is above 1; the number shown counts
    // from 1 within the bank. For {3, 127} that is 128 + 127 = 255, bank 2, number 128. A wave
    // byte above 127 is not folded back: {2, 255} gives index 383 and number 256.
    const Case cases[] = {
        {0, 0, 0, 1, 1},       {1, 127, 127, 1, 128}, {2, 0, 128, 2, 1},
        {3, 127, 255, 2, 128}, {255, 5, 133, 2, 6},   {2, 255, 383, 2, 256},
    };
    for (const Case& c : cases) {
        ToneRecord tone{};
        auto partial = Partial(tone, 1);
        partial[kPartialWaveform] = c.bankByte;
        partial[kPartialPcmWave] = c.waveByte;
        // The bytes were written through the partial obtained above and are read back from the
        // tone itself, which works only if that partial refers to the tone's own storage. The
        // const tone gives the read-only form.
        const ConstPartialRecord record = Partial(std::as_const(tone), 1);
        EXPECT_EQ(PcmWaveIndex(record), c.index);
        EXPECT_EQ(PcmBank(record), c.bank);
        EXPECT_EQ(PcmNumber(record), c.number);
        EXPECT_EQ(PcmWaveNameOf(record), PcmWaveName(c.index));
    }
}

TEST(WaveformCaption, WaveNameForPcmElseWaveform) {
    ToneRecord tone = ToneWithStructures(2, 0); // partial 1 PCM, partial 2 synthesizer
    // Both partials get the same bytes, so only the structure can make their captions differ. For
    // the PCM partial, 3 selects the second bank and the wave is 128 + 4 = 132; for the other, 3
    // stands for the sawtooth.
    for (int p : {0, 1}) {
        Partial(tone, p)[kPartialWaveform] = 3;
        Partial(tone, p)[kPartialPcmWave] = 4;
    }
    EXPECT_EQ(WaveformCaption(tone, 0), PcmWaveName(132));
    EXPECT_EQ(WaveformCaption(tone, 1), "SAWTOOTH");
    EXPECT_EQ(WaveformCaption(tone, 2), "SQUARE");
    // This makes the index 128 + 200 = 328, for which there is no wave name.
    Partial(tone, 0)[kPartialPcmWave] = 200;
    EXPECT_EQ(WaveformCaption(tone, 0), "?");
    EXPECT_EQ(WaveformCaption(tone, -1), "?");
    EXPECT_EQ(WaveformCaption(tone, 4), "?");
}

// The factory tones must fit the table: a wrong offset or range shows here.
std::vector<ToneRecord> FactoryTones() {
    const std::filesystem::path file =
        std::filesystem::path(VARNOCK_TESTDATA_DIR) / "roland-d10-d20-d5-factory/D5__ORIG.MID";
    std::vector<ToneRecord> tones;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return tones;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Each tone memory slot travels as one DT1 at 08 xx xx, the record first.
    constexpr std::array<std::uint8_t, 5> kToneDataSet{0x41, 0x10, 0x16, 0x12, 0x08};
    // The five bytes matched above plus the two remaining address bytes; the record starts right
    // after them.
    constexpr std::size_t kHeader = 7;
    // The search starts at the 0x41 and not at the F0, because a MIDI file puts the length of an
    // exclusive message between the two. The bound keeps a header and a full record inside the
    // file, so a match near the end cannot copy past it.
    for (std::size_t i = 0; i + kHeader + kToneRecordSize <= bytes.size(); ++i) {
        if (!std::equal(kToneDataSet.begin(), kToneDataSet.end(), bytes.begin() + i)) {
            continue;
        }
        ToneRecord tone;
        std::copy_n(bytes.begin() + i + kHeader, kToneRecordSize, tone.begin());
        tones.push_back(tone);
    }
    return tones;
}

TEST(ToneParameterTable, FactoryTonesStayInsideEveryRange) {
    const std::vector<ToneRecord> tones = FactoryTones();
    if (tones.empty()) {
        GTEST_SKIP() << "real test data not found under " VARNOCK_TESTDATA_DIR;
    }
    // The scan looks at each byte position without knowing message borders, so the exact count
    // shows that no slot was missed and no chance match was taken for a tone.
    ASSERT_EQ(tones.size(), 64u);
    int pcmPartials = 0;
    for (const ToneRecord& tone : tones) {
        ASSERT_LT(tone[kToneStructure12], StructurePcmMask.size());
        ASSERT_LT(tone[kToneStructure34], StructurePcmMask.size());
        for (int p = 0; p < kPartialCount; ++p) {
            const ConstPartialRecord partial = Partial(tone, p);
            for (const ToneParameter& parameter : ToneParameterTable()) {
                // Stored values start at 0, so checking the upper bound is enough.
                EXPECT_LE(partial[parameter.offset], parameter.StoredMaximum())
                    << parameter.name << " partial " << p;
            }
            EXPECT_NE(WaveformCaption(tone, p), "?");
            pcmPartials += IsPcmPartial(tone, p);
        }
    }
    // Without one PCM partial, the caption check above would never have gone through the PCM
    // names.
    EXPECT_GT(pcmPartials, 0);
    EXPECT_EQ(WaveformCaption(tones[0], 2), "SQUARE"); // TouchPiano, structure 8: no PCM
}

} // namespace
} // namespace varnock
