/*
 * Checks the text form of a phrase and the sound rendered from it. Spaces separate steps and
 * commas join the notes of a chord; the parsed steps are then rendered one after another and
 * measured by frequency within short time windows.
 */
#include <gtest/gtest.h>

#include "SignalMeasures.h"
#include "SoundFixture.h"
#include "core/sound/Phrase.h"

namespace varnock::testing {
namespace {

TEST(Phrase, ParsesStepsChordsAndTimes) {
    std::string error;
    const auto phrase = ParsePhrase("C4:1s E4:0.5s,G4 Bb3:250ms C#-1 G9", error);
    ASSERT_TRUE(phrase) << error;
    ASSERT_EQ(phrase->size(), 5u);
    // Keys follow 12 * (octave + 1) + semitone: C4 is 60, Bb3 is 48 + 10 = 58, and G9 is 120 + 7 =
    // 127, the highest MIDI key.
    EXPECT_EQ((*phrase)[0][0].key, 60);
    EXPECT_DOUBLE_EQ((*phrase)[0][0].seconds, 1.0);
    ASSERT_EQ((*phrase)[1].size(), 2u);
    EXPECT_EQ((*phrase)[1][0].key, 64);
    EXPECT_DOUBLE_EQ((*phrase)[1][0].seconds, 0.5);
    EXPECT_EQ((*phrase)[1][1].key, 67);
    EXPECT_DOUBLE_EQ((*phrase)[1][1].seconds, 1.0) << "a note without a time lasts 1 s";
    EXPECT_EQ((*phrase)[2][0].key, 58);
    EXPECT_DOUBLE_EQ((*phrase)[2][0].seconds, 0.25);
    EXPECT_EQ((*phrase)[3][0].key, 1);
    EXPECT_EQ((*phrase)[4][0].key, 127);
}

TEST(Phrase, RefusesWhatIsNoNote) {
    // C10 would be key 132 and G#9 key 128, both above 127. Times must be finite, positive, within
    // a limit and carry a known unit.
    for (const char* text : {"", "H4", "C", "C10", "G#9", "C4:", "C4:0s", "C4:-1s", "C4:1h",
                             "C4:nan", "C4:1e9s", "C4,,X"}) {
        std::string error;
        EXPECT_FALSE(ParsePhrase(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Phrase, RendersEachStepAfterTheLongestNoteOfTheOneBefore) {
    std::string error;
    const auto phrase = ParsePhrase("C4:0.5s,C5:0.2s G4:0.3s", error);
    ASSERT_TRUE(phrase);
    const RenderedSound sound = RenderPhrase(PlainImage(), 0, *phrase, kRate);
    // Cuts a window, given in seconds, from the left channel; it must lie inside the rendered
    // signal, as subspan does not check.
    const auto at = [&](double from, double to) {
        return std::span<const float>(sound.left)
            .subspan(static_cast<std::size_t>(from * kRate),
                     static_cast<std::size_t>((to - from) * kRate));
    };
    const double g4 = 392.0;
    EXPECT_GT(MagnitudeAt(at(0.05, 0.15), 523.25, kRate), 0.02) << "C5 while both sound";
    EXPECT_LT(MagnitudeAt(at(0.3, 0.45), 523.25, kRate), 0.002) << "C5 over after 0.2 s";
    EXPECT_LT(MagnitudeAt(at(0.3, 0.45), g4, kRate), 0.002) << "G4 waits for C4";
    // G4 starts at 0.5 s, when the longer C4 ends, not at 0.2 s with C5.
    EXPECT_GT(MagnitudeAt(at(0.55, 0.75), g4, kRate), 0.02);
    const double length = static_cast<double>(sound.left.size()) / kRate;
    // The last key is released at 0.5 + 0.3 = 0.8 s, so anything beyond that is release.
    EXPECT_GT(length, 0.8) << "the release is rendered";
    EXPECT_LT(length, 2.0) << "and ends once it has died away";
}

} // namespace
} // namespace varnock::testing
