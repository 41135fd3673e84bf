/*
 * Checks how an audition phrase becomes timed notes and how the player turns those into short MIDI
 * messages. AuditionNotes gives each note a start and a length in milliseconds; Play sends what is
 * due at once and Poll the rest. The tests pass the time in as a number, so none of them waits,
 * and they judge the player by the messages recorded in midi_.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/keyboard/AuditionPlayer.h"
#include "core/midi/MidiLink.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

struct ShortMessage {
    int status;
    int key;
    int velocity;
};

// Status sits in the low byte, then key, then velocity: 0x5A3C93 gives status 0x93, key 60 and
// velocity 90.
ShortMessage Unpack(std::uint32_t packed) {
    return {static_cast<int>(packed & 0xFF), static_cast<int>(packed >> 8 & 0xFF),
            static_cast<int>(packed >> 16 & 0xFF)};
}

class AuditionPlayerTest : public LinkFixture {
  protected:
    void SetUp() override { ASSERT_EQ(OpenOutput(midi_, ports_.out, 0), 0); }

    // Returns only what was sent since the last call, by moving seen_ forward; the record itself
    // stays whole for ExpectAllNotesEnded.
    std::vector<ShortMessage> Sent() {
        std::vector<ShortMessage> sent;
        for (std::size_t i = seen_; i < midi_.ShortSent().size(); ++i) {
            sent.push_back(Unpack(midi_.ShortSent()[i]));
        }
        seen_ = midi_.ShortSent().size();
        return sent;
    }

    // Every note-on sent so far on channel (or on any) has been ended, and
    // no note ended that had not begun.
    void ExpectAllNotesEnded(int channel = -1) {
        std::map<std::pair<int, int>, int> sounding;
        for (std::uint32_t packed : midi_.ShortSent()) {
            const ShortMessage m = Unpack(packed);
            const auto note = std::pair{m.status & 0x0F, m.key};
            if (channel >= 0 && note.first != channel) {
                continue;
            }
            // Only status 0x8n counts as an end here, so a note-on with velocity 0 would count as
            // another beginning.
            if ((m.status & 0xF0) == 0x90) {
                ++sounding[note];
            } else if ((m.status & 0xF0) == 0x80) {
                EXPECT_GT(sounding[note], 0) << "key " << m.key << " ended unstarted";
                --sounding[note];
            }
        }
        for (const auto& [note, count] : sounding) {
            EXPECT_EQ(count, 0) << "key " << note.second << " still sounds";
        }
    }

    std::vector<AuditionNote> Notes(const AuditionPhrase& phrase) {
        std::string error;
        const auto notes = AuditionNotes(phrase, error);
        EXPECT_TRUE(notes) << error;
        return notes.value_or(std::vector<AuditionNote>{});
    }

    AuditionPlayer player_{link_};
    std::size_t seen_ = 0;
};

AuditionPhrase Kind(AuditionKind kind) {
    AuditionPhrase phrase;
    phrase.kind = kind;
    phrase.key = 62;
    phrase.velocity = 90;
    phrase.lengthMs = 500;
    phrase.phrase = "C4:0.25s E4:0.5s,G4:0.5s C4:100ms";
    return phrase;
}

TEST(AuditionNotes, EachKindPlaysItsNotes) {
    std::string error;
    EXPECT_EQ(AuditionNotes(Kind(AuditionKind::Note), error),
              (std::vector<AuditionNote>{{62, 90, 0, 500}}));
    EXPECT_EQ(AuditionNotes(Kind(AuditionKind::Chord), error),
              (std::vector<AuditionNote>{{62, 90, 0, 500}, {66, 90, 0, 500}, {69, 90, 0, 500}}));
    // A space begins a new step and a comma joins notes into one: the pair starts at 250, when the
    // first note ends, and the last note at 250 + 500 = 750.
    EXPECT_EQ(AuditionNotes(Kind(AuditionKind::Phrase), error),
              (std::vector<AuditionNote>{
                  {60, 90, 0, 250}, {64, 90, 250, 500}, {67, 90, 250, 500}, {60, 90, 750, 100}}));
    AuditionPhrase wrong = Kind(AuditionKind::Phrase);
    wrong.phrase = "H4";
    EXPECT_FALSE(AuditionNotes(wrong, error));
    EXPECT_FALSE(error.empty());
}

TEST(AuditionNotes, ValuesStayInMidiRange) {
    AuditionPhrase phrase = Kind(AuditionKind::Chord);
    // The upper chord notes would fall at 130 and 133, past the MIDI limit of 127; the test
    // accepts either dropping or lowering them.
    phrase.key = 126;
    phrase.velocity = 0;
    phrase.lengthMs = 0;
    std::string error;
    const auto notes = AuditionNotes(phrase, error);
    ASSERT_TRUE(notes);
    for (const AuditionNote& note : *notes) {
        EXPECT_LE(note.key, 127);
        EXPECT_GE(note.velocity, 1);
        EXPECT_GT(note.lengthMs, 0);
    }
}

TEST_F(AuditionPlayerTest, PhrasePlaysOnTimeOnTheChannel) {
    player_.Play(3, Notes(Kind(AuditionKind::Phrase)), 1000);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].status, 0x93);
    EXPECT_EQ(sent[0].key, 60);
    EXPECT_EQ(sent[0].velocity, 90);
    EXPECT_EQ(player_.NextDueMs(), 1250U);
    player_.Poll(1249);
    EXPECT_TRUE(Sent().empty());
    // The first note ends before the next step begins.
    player_.Poll(1250);
    sent = Sent();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].status, 0x83);
    EXPECT_EQ(sent[1].status, 0x93);
    EXPECT_EQ(sent[2].status, 0x93);
    // The phrase ends at 1000 + 750 + 100 = 1850, so this late poll has to send both the beginning
    // and the end of the last note.
    player_.Poll(5000);
    EXPECT_FALSE(player_.Playing());
    ExpectAllNotesEnded();
}

// However an audition is cut short, what sounds ends at once.
TEST_F(AuditionPlayerTest, InterruptedAuditionsEndTheirNotes) {
    for (const AuditionKind kind :
         {AuditionKind::Note, AuditionKind::Chord, AuditionKind::Phrase}) {
        player_.Play(0, Notes(Kind(kind)), 2000);
        player_.Poll(2300);
        // At 2300 the first audition still sounds on channel 0. Starting another on channel 1 must
        // end it, and the check looks at channel 0 alone because channel 1 now has notes sounding.
        player_.Play(1, Notes(Kind(kind)), 2300);
        ExpectAllNotesEnded(0);
        ASSERT_TRUE(player_.Playing());
        player_.Stop();
        EXPECT_FALSE(player_.Playing());
        ExpectAllNotesEnded();
        player_.Play(2, Notes(Kind(kind)), 0xFFFFFF00U); // the counter wraps while it plays
        // 0x10 comes 272 ms after 0xFFFFFF00 once the 32-bit counter wraps, so even the 500 ms
        // note is still playing.
        player_.Poll(0x10);
        EXPECT_TRUE(player_.Playing());
        player_.Poll(0x10 + kMaxAuditionMs);
        EXPECT_FALSE(player_.Playing());
        ExpectAllNotesEnded();
    }
    {
        // Destroyed while its chord sounds, without a call to Stop.
        AuditionPlayer leaving(link_);
        leaving.Play(5, Notes(Kind(AuditionKind::Chord)), 0);
    }
    ExpectAllNotesEnded();
}

} // namespace
} // namespace varnock::testsupport
