/*
 * Drives a KeyboardPlayer and compares the short MIDI messages that reach the output, in order and
 * value by value. Key presses, scroll bars, channel selectors and the reset go in through the
 * player; Sent() hands back what has gone out since it was last called. A test therefore calls
 * Sent() once after its preparation to drop those messages, then again after the step under test.
 * Keys count from 0 to 60 and play notes 36 to 96.
 */
#include <gtest/gtest.h>

#include "core/keyboard/KeyboardPlayer.h"
#include "core/midi/MidiLink.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using Shorts = std::vector<std::uint32_t>;

// Packs a message with the status in the lowest byte: Msg(0x90, 36, 100) is 0x642490, a note on
// for note 36 at velocity 100 on the first channel.
constexpr std::uint32_t Msg(std::uint32_t status, std::uint32_t data1, std::uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}

// The player on the link's output alone.
class KeyboardPlayerTest : public LinkFixture {
  protected:
    void SetUp() override { ASSERT_EQ(OpenOutput(midi_, ports_.out, 0), 0); }
    // What was sent since the last call.
    Shorts Sent() {
        // The recorded list only grows, so seen_ marks where the last call stopped, and the copy
        // starts there.
        Shorts sent(midi_.ShortSent().begin() + static_cast<std::ptrdiff_t>(seen_),
                    midi_.ShortSent().end());
        seen_ = midi_.ShortSent().size();
        return sent;
    }

    // Built along with the fixture, before SetUp opens the output.
    KeyboardPlayer player_{link_};
    std::size_t seen_ = 0;
};

// With nothing selected, slot A plays on channel 0 and slot B is off. The wheel is sent as 0 and
// the bend as 0, 0x40, which is 0x40 * 128 = 8192, the centre.
TEST_F(KeyboardPlayerTest, LeftmostKeyOnChannelOneAlone) {
    player_.SetUp();
    EXPECT_EQ(Sent(), (Shorts{Msg(0xB0, 1, 0), Msg(0xE0, 0, 0x40)}));
    player_.KeyPressed(0);
    EXPECT_EQ(Sent(), Shorts{0x642490});
    player_.KeyReleased(0);
    EXPECT_EQ(Sent(), Shorts{0x002480});
    player_.KeyPressed(60);
    EXPECT_EQ(Sent(), Shorts{Msg(0x90, 96, 100)});
}

// The controller goes to both channels before the bend does, and slot A comes before slot B
// throughout. Selecting a channel sends nothing by itself, or the first comparison would show more
// than four messages.
TEST_F(KeyboardPlayerTest, TwoSlotsPlayAThenB) {
    player_.SelectChannel(kChannelSlotA, 1);
    player_.SelectChannel(kChannelSlotB, 9);
    player_.SetUp();
    EXPECT_EQ(Sent(),
              (Shorts{Msg(0xB1, 1, 0), Msg(0xB9, 1, 0), Msg(0xE1, 0, 0x40), Msg(0xE9, 0, 0x40)}));
    player_.KeyPressed(24);
    EXPECT_EQ(Sent(), (Shorts{Msg(0x91, 60, 100), Msg(0x99, 60, 100)}));
    player_.KeyReleased(24);
    EXPECT_EQ(Sent(), (Shorts{Msg(0x81, 60, 0), Msg(0x89, 60, 0)}));
}

// Channels chosen while a key is down take the next notes; the note that
// sounds ends where it began.
TEST_F(KeyboardPlayerTest, ReleaseEndsTheNoteOnTheChannelsItBeganOn) {
    // Key 24 starts on channels 0 and 9, key 25 on channel 1 alone. The player has to remember the
    // channels per key: releasing by the current selection would leave note 60 sounding on both of
    // its channels.
    player_.SelectChannel(kChannelSlotB, 9);
    player_.KeyPressed(24);
    player_.SelectChannel(kChannelSlotA, 1);
    player_.SelectChannel(kChannelSlotB, kChannelOff);
    player_.KeyPressed(25);
    Sent();
    player_.KeyReleased(24);
    EXPECT_EQ(Sent(), (Shorts{Msg(0x80, 60, 0), Msg(0x89, 60, 0)}));
    player_.KeyReleased(25);
    EXPECT_EQ(Sent(), Shorts{Msg(0x81, 61, 0)});
}

TEST_F(KeyboardPlayerTest, BothSlotsOffSendNothing) {
    // Slot B is off from the start, so this leaves no channel to send to.
    player_.SelectChannel(kChannelSlotA, kChannelOff);
    player_.SetUp();
    player_.KeyPressed(10);
    player_.KeyReleased(10);
    player_.Scroll(KeyboardBar::Modulation, ScrollCode::kBottom, 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyboardPlayerTest, NoOutputPortStaysSilent) {
    CloseOutput(midi_, ports_.out);
    player_.SetUp();
    player_.KeyPressed(0);
    player_.ResetKeyboard();
    EXPECT_TRUE(Sent().empty());
}

// The value is what the bar must hold after the scroll and, for the two bars that send, what the
// message must carry.
struct ScrollCase {
    const char* name;
    KeyboardBar bar;
    int start; // reached by dragging the thumb there first
    int code;
    int thumb;
    int value;
};

// The fixture already derives from Test, so the parameter comes from WithParamInterface rather
// than TestWithParam.
class ScrollRuleTest : public KeyboardPlayerTest,
                       public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollRuleTest, MovesStoresAndSends) {
    const ScrollCase& c = GetParam();
    // A drag is stored like any other move and may send a message; the Sent() after it keeps that
    // out of the comparison.
    player_.Scroll(c.bar, ScrollCode::kThumbTrack, c.start);
    Sent();
    EXPECT_EQ(player_.Scroll(c.bar, c.code, c.thumb), c.value);
    EXPECT_EQ(player_.Value(c.bar), c.value);
    switch (c.bar) {
    case KeyboardBar::Modulation:
        EXPECT_EQ(Sent(), Shorts{Msg(0xB0, 1, static_cast<std::uint32_t>(c.value))});
        break;
    case KeyboardBar::PitchBend:
        // A bend has 14 bits, the low seven first: 8448 goes out as 0 and 66, since 66 * 128 =
        // 8448.
        EXPECT_EQ(Sent(), Shorts{Msg(0xE0, static_cast<std::uint32_t>(c.value % 128),
                                     static_cast<std::uint32_t>(c.value / 128))});
        break;
    // Velocity has no message of its own; it shows up in the note ons that follow.
    case KeyboardBar::Velocity:
        EXPECT_TRUE(Sent().empty());
        break;
    }
}

using enum KeyboardBar;
// Steps are clamped to the range of the bar: a modulation page down from 125 stops at 127, and a
// velocity line up from 22 stops at 20, the lowest velocity. A pitch line is 256, so 8192 becomes
// 8448. Letting go of the thumb brings only the pitch bar back to its centre, 8192; the others
// stay where they are.
INSTANTIATE_TEST_SUITE_P(
    Bars, ScrollRuleTest,
    ::testing::Values(
        ScrollCase{"ModLineDown", Modulation, 0, ScrollCode::kLineDown, 0, 5},
        ScrollCase{"ModLineUpAtZero", Modulation, 0, ScrollCode::kLineUp, 0, 0},
        ScrollCase{"ModPageDownToTop", Modulation, 125, ScrollCode::kPageDown, 0, 127},
        ScrollCase{"ModLetGoStays", Modulation, 60, ScrollCode::kThumbPosition, 60, 60},
        ScrollCase{"ModEndScrollResends", Modulation, 60, ScrollCode::kEndScroll, 0, 60},
        ScrollCase{"ModTop", Modulation, 60, ScrollCode::kTop, 0, 0},
        ScrollCase{"ModBottom", Modulation, 60, ScrollCode::kBottom, 0, 127},
        ScrollCase{"PitchDragLeftEnd", PitchBend, 8192, ScrollCode::kThumbTrack, 0, 0},
        ScrollCase{"PitchLetGoCentres", PitchBend, 0, ScrollCode::kThumbPosition, 0, 8192},
        ScrollCase{"PitchLineDown", PitchBend, 8192, ScrollCode::kLineDown, 0, 8448},
        ScrollCase{"PitchPageUpAtBottom", PitchBend, 100, ScrollCode::kPageUp, 0, 0},
        ScrollCase{"PitchBottom", PitchBend, 8192, ScrollCode::kBottom, 0, 16383},
        ScrollCase{"VolPageDownFrom125", Velocity, 125, ScrollCode::kPageDown, 0, 127},
        ScrollCase{"VolDragTo3", Velocity, 100, ScrollCode::kThumbTrack, 3, 20},
        ScrollCase{"VolLineUpAt22", Velocity, 22, ScrollCode::kLineUp, 0, 20},
        ScrollCase{"VolTop", Velocity, 100, ScrollCode::kTop, 0, 20},
        ScrollCase{"VolLetGoStays", Velocity, 90, ScrollCode::kThumbPosition, 90, 90}),
    [](const ::testing::TestParamInfo<ScrollCase>& test) { return test.param.name; });

TEST_F(KeyboardPlayerTest, NoteOnsUseTheVelocityBar) {
    player_.Scroll(KeyboardBar::Velocity, ScrollCode::kThumbTrack, 64);
    player_.KeyPressed(5);
    EXPECT_EQ(Sent(), Shorts{Msg(0x90, 41, 64)});
}

// Both bars are moved off their rest positions first, so that the values checked at the end prove
// the reset put them back.
TEST_F(KeyboardPlayerTest, ResetSilencesAllChannelsThenReleasesEveryKey) {
    player_.SelectChannel(kChannelSlotB, 3);
    player_.Scroll(KeyboardBar::Modulation, ScrollCode::kBottom, 0);
    player_.Scroll(KeyboardBar::PitchBend, ScrollCode::kTop, 0);
    Sent();
    player_.ResetKeyboard();
    Shorts expected;
    // Controllers 0x7B, all notes off, and 0x79, reset all controllers, go to all 16 channels,
    // chosen or not.
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
        expected.push_back(Msg(0xB0 | channel, 0x7B, 0));
        expected.push_back(Msg(0xB0 | channel, 0x79, 0));
    }
    // Note offs follow for all 61 keys, held or not, but only on the channels of the two slots.
    // With the 32 messages above that makes 32 + 122 = 154, and none of them is a separate wheel
    // or bend message.
    for (std::uint32_t note = 36; note <= 96; ++note) {
        expected.push_back(Msg(0x80, note, 0));
        expected.push_back(Msg(0x83, note, 0));
    }
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(player_.Value(KeyboardBar::Modulation), 0);
    EXPECT_EQ(player_.Value(KeyboardBar::PitchBend), 8192);
}

// Off lies one step beyond channel 15, so stepping back from it gives 15, and stepping on from it
// changes nothing. Channel 0 is the other end.
TEST_F(KeyboardPlayerTest, SelectorsStopAtTheirEnds) {
    player_.SelectorPrevious(kChannelSlotA);
    EXPECT_EQ(player_.Channel(kChannelSlotA), 0);
    player_.SelectorNext(kChannelSlotA);
    EXPECT_EQ(player_.Channel(kChannelSlotA), 1);
    player_.SelectorNext(kChannelSlotB);
    EXPECT_EQ(player_.Channel(kChannelSlotB), kChannelOff);
    player_.SelectorPrevious(kChannelSlotB);
    EXPECT_EQ(player_.Channel(kChannelSlotB), 15);
    player_.KeyPressed(0);
    EXPECT_EQ(Sent(), (Shorts{Msg(0x91, 36, 100), Msg(0x9F, 36, 100)}));
}

// An octave is 12 keys and the offset stops at 24 either way: five raises from -24 would reach 36
// but end at 24. HookKey adds the offset and gives -1 outside 0 to 60, so 24 + 12 + 24 = 60 is the
// last key and 61 is none.
TEST_F(KeyboardPlayerTest, OctaveOffsetMovesWhichKeyTheHookReaches) {
    for (int i = 0; i < 3; ++i) {
        player_.LowerOctave();
    }
    EXPECT_EQ(player_.OctaveOffset(), -24);
    EXPECT_EQ(player_.HookKey(24), 0); // Q plays note 36
    EXPECT_EQ(player_.HookKey(23), -1);
    for (int i = 0; i < 5; ++i) {
        player_.RaiseOctave();
    }
    EXPECT_EQ(player_.OctaveOffset(), 24);
    EXPECT_EQ(player_.HookKey(24 + 12), 60); // I plays note 96
    EXPECT_EQ(player_.HookKey(24 + 13), -1); // 9 and up reach no key
}

} // namespace
} // namespace varnock::testsupport
