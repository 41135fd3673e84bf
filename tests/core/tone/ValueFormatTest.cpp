/*
 * Checks the functions that turn a stored byte into the text on screen: shifted numbers, notes,
 * bias points, fixed words and the master tune. Most tests hand a formatter and a list of byte and
 * text pairs to ExpectTexts, which reports the stored byte on a mismatch. The pairs sit at the
 * edges, where a text changes or a byte stops having a meaning.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/tone/ValueFormat.h"

namespace varnock {
namespace {

struct Case {
    std::uint8_t b;
    std::string_view text;
};

// Takes a std::function so that plain formatters can be passed as they are, and those that need an
// offset can be wrapped in a lambda that fixes it.
void ExpectTexts(const std::function<std::string(std::uint8_t)>& format,
                 std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(format(c.b), c.text) << "stored " << int(c.b);
    }
}

TEST(ValueFormat, NumbersAreShiftedByTheOffset) {
    for (int b = 0; b <= 7; ++b) {
        EXPECT_EQ(NumberText(static_cast<std::uint8_t>(b), 1), std::to_string(b + 1));
    }
    // The sum is not limited to a parameter's range: 255 - 24 = 231.
    ExpectTexts([](std::uint8_t b) { return NumberText(b, -24); },
                {{0, "-24"}, {24, "0"}, {48, "24"}, {255, "231"}});
}

TEST(ValueFormat, NotesCountOctavesFromOne) {
    // Byte and offset are added, then split by 12: 61 + 12 = 73 is 6 * 12 + 1, so C# in octave 6 +
    // 1 = 7.
    ExpectTexts([](std::uint8_t b) { return NoteText(b, 12); },
                {{0, "C2"}, {61, "C#7"}, {11, "B2"}});
    ExpectTexts([](std::uint8_t b) { return NoteText(b, 0); },
                {{0, "C1"}, {60, "C6"}, {96, "C9"}, {255, "D#22"}});
    // The sum is -1, below the lowest note.
    EXPECT_EQ(NoteText(0, -1), "?");
}

// Bit 6 picks the sign and the low six bits count semitones from A1; bit 7 is ignored. So 200 =
// 128 + 64 + 8 gives ">" and A1 plus 8 semitones, F2.
TEST(ValueFormat, BiasPointsSplitAtBitSix) {
    ExpectTexts(BiasPointText, {{0, "<A1"},
                                {2, "<B1"},
                                {3, "<C2"},
                                {63, "<C7"},
                                {64, ">A1"},
                                {127, ">C7"},
                                {128, "<A1"},
                                {200, ">F2"}});
}

TEST(ValueFormat, WordsByStoredByte) {
    ExpectTexts(OffOnText, {{0, "Off"}, {1, "On"}, {2, "?"}, {255, "?"}});
    ExpectTexts(AssignModeText,
                {{0, "1/last"}, {1, "1/first"}, {2, "m/last"}, {3, "m/first"}, {4, "?"}});
    ExpectTexts(
        KeyFollowText,
        {{0, "-1"}, {3, "0"}, {11, "1"}, {14, "2"}, {15, "s1"}, {16, "s2"}, {17, "?"}, {255, "?"}});
}

TEST(ValueFormat, MasterTuneInHertz) {
    // Neighbours such as 5 and 6, or 31 and 32, pin the byte at which the shown hertz moves on.
    ExpectTexts(TuneText, {{0, "428"},
                           {5, "428"},
                           {6, "429"},
                           {10, "429"},
                           {11, "430"},
                           {25, "432"},
                           {26, "433"},
                           {31, "433"},
                           {32, "434"},
                           {64, "440"},
                           {127, "453"}});
    // Covers the bytes above 127 as well; equal neighbours are allowed, a drop is not.
    for (int b = 1; b < 256; ++b) {
        ASSERT_GE(TuneFrequency(static_cast<std::uint8_t>(b)),
                  TuneFrequency(static_cast<std::uint8_t>(b - 1)))
            << b;
    }
}

} // namespace
} // namespace varnock
