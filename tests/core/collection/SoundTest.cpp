/*
 * Checks three ways of judging a sound without hearing it: sorting it into categories by the words
 * in its name, scoring how alike two tones are, and listing the parameters in which two records
 * differ. Expected results are written as the text a user would read, so category sets and
 * differences are turned into strings before they are compared. The likeness test and the tone
 * diff start from the same generated tone and change single bytes of copies, which ties each
 * result to a known change. Patches and timbres start from zeroed records instead. Every test
 * builds its own data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collection/CategoryTable.h"
#include "core/collection/Likeness.h"
#include "core/collection/RecordDiff.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {
namespace {

std::string Words(CategorySet set) {
    return CategoryText(set);
}

// Matching is finer than a plain text search: "EP1" is an e-piano but "Epic Hall" is nothing,
// while "SoftPiano" is found although the words are run together. "E.Piano 2" must not count as a
// piano as well, and one name can give two categories, as "Synth Bass" does.
TEST(CategoryTable, NamesTellTheirCategories) {
    const CategoryTable table;
    const std::pair<const char*, const char*> cases[] = {
        {"Grand Pno", "piano"},
        {"E.Piano 2", "e-piano"},
        {"EP1", "e-piano"},
        {"Epic Hall", ""},
        {"SoftPiano", "piano"},
        {"Slap Bass", "bass"},
        {"Synth Bass", "bass,synth"},
        {"STRINGS", "strings"},
        {"Str Ens", "strings"},
        {"Brs Sect", "brass"},
        {"Pan Flute", "winds"},
        {"Nylon Gtr", "guitar"},
        {"Glock", "bell"},
        {"Warm Pad", "pad"},
        {"Saw Lead", "lead,synth"},
        {"Choir Aah", "voice"},
        {"Perc Kit", "drums"},
        {"Thunder FX", "effects"},
        {"Church Org", "organ"},
        {"Mystery 7", ""},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Words(table.Categorize(name)), expected) << name;
    }
}

// The user's lines add words; a line that cannot be read is named with its
// number and left out, and the rest still count.
TEST(CategoryTable, TheUsersWordsAddToTheTableAndBadLinesAreNamed) {
    CategoryTable table;
    // The leading comment line counts in the numbering, so the line without '=' is reported as 4.
    // A '#' also ends a line's content further along, and "percussion" is accepted as another word
    // for the drums category.
    table.AddLines("# my words\n"
                   "wurly = e-piano\n"
                   "mellow tron = strings   # the tape one\n"
                   "no category here\n"
                   "  = bass\n"
                   "gong = percussion\n"
                   "zither = zithers\n",
                   "categories.txt");
    EXPECT_EQ(Words(table.Categorize("Wurly 2")), "e-piano");
    EXPECT_EQ(Words(table.Categorize("Mellow Tron")), "strings");
    EXPECT_EQ(Words(table.Categorize("Big Gong")), "drums");
    EXPECT_EQ(Words(table.Categorize("Zither")), "");
    ASSERT_EQ(table.Problems().size(), 3u);
    EXPECT_EQ(table.Problems()[0],
              "categories.txt:4: no '=' between the words and the category; the line is left out");
    EXPECT_EQ(table.Problems()[1], "categories.txt:5: no words before '='; the line is left out");
    EXPECT_EQ(table.Problems()[2],
              "categories.txt:7: 'zithers' is not a category; the line is left out");
    EXPECT_NE(table.Digest(), CategoryTable().Digest());
}

// Fills the record with a repeatable pattern of values from 0 to 49. Seed 1 gives 1, 8, 15 and so
// on; seed 23 shifts each of these by 22 modulo 50, so no patterned byte agrees between the two.
ToneRecord Tone(const std::string& name, std::uint8_t seed) {
    ToneRecord tone{};
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::uint8_t>((i * 7 + seed) % 50);
    }
    // Set after the fill, which would otherwise overwrite them. Mute 0x0F has the bits of all four
    // partials set, so all of them sound.
    tone[kToneStructure12] = 2;
    tone[kToneStructure34] = 4;
    tone[kTonePartialMute] = 0x0F;
    // Copies just as many bytes as the name has, so callers pad it with spaces to the full name
    // length; a shorter one would leave pattern bytes at its end.
    std::copy(name.begin(), name.end(), tone.begin() + kToneName);
    return tone;
}

double ToneLikeness(const ToneRecord& a, const ToneRecord& b) {
    return Likeness(RecordKind::Tone, SoundFeatures(RecordKind::Tone, a),
                    SoundFeatures(RecordKind::Tone, b));
}

// A renamed copy is the same sound; a changed cutoff is close; a tone of
// other parameters is further; and what a silent partial holds counts
// little.
TEST(Likeness, NamesDoNotCountAndParametersDoByHowMuchTheyAreHeard) {
    const ToneRecord tone = Tone("Warm Pad  ", 1);
    const ToneRecord renamed = Tone("Other Name", 1);
    EXPECT_DOUBLE_EQ(ToneLikeness(tone, renamed), 100.0);

    ToneRecord darker = tone;
    darker[PartialStart(1) + kPartialTvfCutoff] = 10;
    const double cutoff = ToneLikeness(tone, darker);
    EXPECT_LT(cutoff, 100.0);
    EXPECT_GT(cutoff, 95.0);
    const double other = ToneLikeness(tone, Tone("Warm Pad  ", 23));
    EXPECT_LT(other, cutoff);

    // Both tones get the same mute byte, so only the cutoff differs between them. 0x0D clears bit
    // 1, the partial that PartialStart(1) addresses, and the change that lowered the score above
    // now leaves it at 100.
    ToneRecord quiet = tone;
    quiet[kTonePartialMute] = 0x0D; // partial 2 off
    ToneRecord quietDarker = quiet;
    quietDarker[PartialStart(1) + kPartialTvfCutoff] = 10;
    EXPECT_DOUBLE_EQ(ToneLikeness(quiet, quietDarker), 100.0);
}

// Exactly the changed parameters, partial by partial, both values in the
// editor's texts.
TEST(RecordDiff, TwoTonesDifferInExactlyTheChangedParameters) {
    const ToneRecord tone = Tone("Warm Pad  ", 1);
    ToneRecord changed = tone;
    std::copy_n("Cold Pad  ", kToneNameLength, changed.begin() + kToneName);
    changed[kToneStructure34] = 11; // partial 3 stays a PCM partial
    changed[PartialStart(1) + kPartialTvfCutoff] = 10;
    changed[PartialStart(3) + kPartialPitchCoarse] = 36;
    changed[kTonePartialMute] = 0x07;
    // Joining each difference into one line lets a single comparison check the values, the order
    // and that nothing extra is reported.
    std::vector<std::string> lines;
    for (const ParameterDifference& d : DiffRecords(RecordKind::Tone, tone, changed)) {
        lines.push_back(d.part + ": " + d.parameter + ": " + d.first + " | " + d.second);
    }
    // Reads the partial's first byte, which is the coarse pitch only while kPartialPitchCoarse is
    // 0.
    const std::string coarse = FormatParameter(
        *ToneParameterAt(ToneParameterForOffset(kPartialPitchCoarse)), tone[PartialStart(3)]);
    const std::string cutoff =
        FormatParameter(*ToneParameterAt(ToneParameterForOffset(kPartialTvfCutoff)),
                        tone[PartialStart(1) + kPartialTvfCutoff]);
    // Common parameters come first, then the partials, whatever order the bytes were changed in.
    // Texts count from one where the record counts from zero: structure 4 reads 5, and
    // PartialStart(3) belongs to partial 4. Mute going from 0x0F to 0x07 clears bit 3 alone, so
    // one partial is listed and not the whole byte.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "Common: Name: Warm Pad | Cold Pad",
            "Common: Structure 3-4: 5 | 12",
            "Common: Partial mute 4: on | off",
            "Partial 2: " +
                std::string(ToneParameterAt(ToneParameterForOffset(kPartialTvfCutoff))->name) +
                ": " + cutoff + " | 10",
            "Partial 4: " +
                std::string(ToneParameterAt(ToneParameterForOffset(kPartialPitchCoarse))->name) +
                ": " + coarse + " | C4",
        }));
    EXPECT_TRUE(DiffRecords(RecordKind::Tone, tone, tone).empty());
}

std::vector<std::string> DiffLines(RecordKind kind, std::span<const std::uint8_t> a,
                                   std::span<const std::uint8_t> b) {
    std::vector<std::string> lines;
    for (const ParameterDifference& d : DiffRecords(kind, a, b)) {
        lines.push_back(d.part + ": " + d.parameter + ": " + d.first + " | " + d.second);
    }
    return lines;
}

// Patches and timbres field by field in the windows' value texts; a byte the
// instrument only carries is no difference.
TEST(RecordDiff, PatchesAndTimbresDifferFieldByField) {
    std::vector<std::uint8_t> patch(kPatchRecordSize, 0);
    std::copy_n("Piano Pad       ", kPatchNameLength, patch.begin() + kPatchName);
    patch[kPatchLowerTone + 1] = 4;
    patch[kPatchKeyShift] = 24;
    std::vector<std::uint8_t> other = patch;
    other[kPatchKeyMode] = 2;
    other[kPatchUpperTone] = kGroupI;
    other[kPatchUpperTone + 1] = 11;
    // Key shifts are stored 24 above what is shown, lower tone first: 24 to 36 reads 0 to 12, and
    // the upper byte's 0 to 12 reads -24 to -12.
    other[kPatchKeyShift] = 36;
    other[kPatchKeyShift + 1] = 12;
    other[kPatchReverbMode] = 8;
    // Index 9 is the first padding space after "Piano Pad", so the shown name grows by one
    // character.
    other[kPatchName + 9] = '2';
    // The last byte is one that is only carried, so it has no line in the expected list.
    other[kPatchRecordSize - 1] = 99;
    EXPECT_EQ(DiffLines(RecordKind::Patch, patch, other),
              (std::vector<std::string>{
                  "Patch: Key mode: WHOLE | SPLIT",
                  "Patch: Upper tone: a01 AcouPiano1 | i12",
                  "Patch: Lower key shift: 0 | 12",
                  "Patch: Upper key shift: -24 | -12",
                  "Patch: Patch reverb mode: SMALL ROOM | OFF",
                  "Patch: Patch name: 'Piano Pad' | 'Piano Pad2'",
              }));
    EXPECT_TRUE(DiffLines(RecordKind::Patch, patch, patch).empty());

    std::vector<std::uint8_t> timbre(kTimbreMemoryRecordSize, 0);
    timbre[kTimbreToneNumber] = 4;
    std::vector<std::uint8_t> changed = timbre;
    // Group and number form one tone text: the number stays 4, yet the whole tone is reported,
    // from a05 to b05. Fine tune is stored 50 above its shown value.
    changed[kTimbreToneGroup] = kGroupB;
    changed[kTimbreFineTune] = 100;
    changed[kTimbreAssignMode] = 3;
    changed[kTimbreMemoryRecordSize - 1] = 5;
    EXPECT_EQ(DiffLines(RecordKind::Timbre, timbre, changed),
              (std::vector<std::string>{
                  "Timbre: Tone: a05 ElecPiano1 | b05 Soundtrack",
                  "Timbre: Fine tune: -50 | 50",
                  "Timbre: Assign mode: 1/last | m/first",
              }));
    // A timbre temporary area holds only what the program keeps of a part.
    const std::span<const std::uint8_t> part(changed.data(), kPartTimbreSize);
    // The part is a span over the start of the same bytes, so whatever the longer record holds
    // past its end must not be reported.
    EXPECT_TRUE(DiffLines(RecordKind::Timbre, changed, part).empty());
}

} // namespace
} // namespace varnock
