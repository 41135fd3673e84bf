/*
 * Drives LoadLibrary against a scripted instrument on a fake MIDI system and checks what goes over
 * the wire, how it is spaced in time and what is read back. A test fills loaded_ through Add, runs
 * the load, then compares the data sets taken, the requests received, the prompts shown and the
 * number of refreshes. Passing a memory image turns on the read-back, and what was sent decides
 * which areas are asked for again. Answers to prompts are queued before the call that shows them.
 */
#include <gtest/gtest.h>

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryLoad.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/TransferProgress.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/LinkFixture.h"
#include "tests/support/ScriptedInstrument.h"

namespace varnock::testsupport {
namespace {

using Requests = std::vector<std::pair<SynthAddress, int>>;

// Counts calls, so a test can tell one refresh for the whole load from one per data set or none.
struct CountingRefresher : EditorRefresher {
    void RefreshEditor() override { ++refreshes; }
    int refreshes = 0;
};

TEST(ReloadFlags, PartTimbresAndPatchBringTheToneTemps) {
    // Each pair is the kinds sent and the flags expected back. 0x40 gives 0x50 and 0x20 gives
    // 0x30, so both bring in bit 0x10, while 0x01, 0x08 and 0x06 come back unchanged. 0xFFFF gives
    // 0xFF because bits above the low byte are dropped.
    const std::pair<std::uint16_t, unsigned> cases[] = {
        {0x01, 0x01}, {0x08, 0x08}, {0x40, 0x50},   {0x20, 0x30},
        {0x06, 0x06}, {0xFF, 0xFF}, {0xFFFF, 0xFF},
    };
    for (auto [kinds, flags] : cases) {
        EXPECT_EQ(ReloadFlags(kinds), flags) << kinds;
    }
}

class LoadEngineTest : public ScriptedLinkFixture {
  protected:
    // The library a file with these data sets gives.
    void Add(SynthAddress address, const Bytes& data) {
        // Only fills the library in memory; nothing reaches the link until LoadLibrary runs.
        ClassifyDataSet(loaded_.library, &loaded_.prompter, nullptr, address,
                        static_cast<std::uint32_t>(data.size()), data.data());
    }
    // Every data set the instrument took and the time it came.
    void RecordSends() {
        // The handler already installed is kept and called at the end of the new one. Without that
        // the instrument would no longer receive the messages.
        auto ear = midi_.onLongSent;
        midi_.onLongSent = [this, ear](const testsupport::Bytes& message) {
            // Byte 4 of a Roland exclusive message is its command, and 0x12 is a data set.
            // Requests pass through here too and must not be timed.
            if (message[4] == 0x12) {
                sendTimes_.push_back(clock_.Milliseconds());
            }
            ear(message);
        };
    }

    LoadedLibrary loaded_;
    CountingRefresher refresher_;
    std::vector<std::uint32_t> sendTimes_;
};

TEST_F(LoadEngineTest, SendsEachEntry25MillisecondsApart) {
    RecordSends();
    Add(0x080000, Ramp(246));
    Add(0x080200, Ramp(246, 1));
    Add(0x100000, Ramp(50));
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_), TransferStatus::Done);
    ASSERT_EQ(instrument_.DataSets().size(), 3u);
    EXPECT_EQ(instrument_.DataSets()[0], (std::pair<SynthAddress, Bytes>{0x080000, Ramp(246)}));
    EXPECT_EQ(instrument_.DataSets()[2], (std::pair<SynthAddress, Bytes>{0x100000, Ramp(50)}));
    ASSERT_EQ(sendTimes_.size(), 3u);
    for (std::size_t i = 1; i < sendTimes_.size(); ++i) {
        // At least 25, not exactly 25, since time on the fake clock may also pass for other
        // reasons.
        EXPECT_GE(sendTimes_[i] - sendTimes_[i - 1], 25u);
    }
    EXPECT_EQ(refresher_.refreshes, 1);
}

// A queue in front of the device hands back at once; the pause must still
// follow the piece on the wire.
TEST_F(LoadEngineTest, EachPieceHasPlayedBeforeItsPause) {
    Add(0x080000, Ramp(246));
    Add(0x060000, Ramp(300));
    LoadLibrary(link_, loaded_.library, nullptr, nullptr);
    // 246 bytes go out as one piece and 300 as two (256 and 44). The list shows one wait per
    // piece, each made with that piece already played.
    EXPECT_EQ(midi_.PlayedWaits(), (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(LoadEngineTest, ToneMemoryReReadsOnlyTheToneNames) {
    Add(0x080000, Ramp(246));
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_), TransferStatus::Done);
    const Requests& requests = instrument_.Requests();
    ASSERT_EQ(requests.size(), 1u + 64u) << "the patch probe, then the 64 names";
    EXPECT_EQ(requests[0], (std::pair<SynthAddress, int>{0x030400, 2}));
    EXPECT_EQ(requests[1], (std::pair<SynthAddress, int>{0x080000, 10}));
    // Names lie 0x200 apart, so the last of the 64 is at 0x080000 + 63 * 0x200 = 0x087E00. Index
    // 64 is right because the probe takes index 0.
    EXPECT_EQ(requests[64], (std::pair<SynthAddress, int>{0x087E00, 10}));
}

// Stops the read-back at its second message.
struct StopAtSecond : TransferProgress {
    // Step gets the number of messages already done: 0 lets the first one go, 1 refuses the
    // second.
    bool Step(const std::string&, int done, int) override { return done < 1; }
};

TEST_F(LoadEngineTest, TheReadBackCanBeStoppedAndSaysWhatWasNotRead) {
    Add(0x080000, Ramp(246));
    // Goes in as the last argument, the progress of the read-back. The sending has its own
    // progress argument, which is null here, so the load itself cannot be stopped.
    StopAtSecond reread;
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_, nullptr, &reread),
              TransferStatus::Cancelled);
    EXPECT_EQ(instrument_.Requests().size(), 1u + 1u) << "the patch probe and one name";
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text,
              "Reading stopped. Not read, still as before: tone memory names");
    EXPECT_EQ(refresher_.refreshes, 1) << "what was read is shown";
}

TEST_F(LoadEngineTest, PatchTempReReadsThePatchAndEveryToneTemp) {
    Add(0x030400, Ramp(38));
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_), TransferStatus::Done);
    // The patch address is asked for twice, first the 2-byte probe and then all 38 bytes. With the
    // eight tone temps that makes ten requests, and their order is compared as well.
    Requests expected{{0x030400, 2}, {0x030400, 38}};
    for (int n = 0; n < 8; ++n) {
        expected.emplace_back(ToneTempAddress(n, 0), 246);
    }
    EXPECT_EQ(instrument_.Requests(), expected);
    EXPECT_EQ(refresher_.refreshes, 1);
}

TEST_F(LoadEngineTest, AnEmptyLibraryDoesNothing) {
    // Image and refresher are both given, so it is the empty library alone that keeps the
    // read-back and the refresh from happening.
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_), TransferStatus::Done);
    EXPECT_TRUE(midi_.LongSent().empty());
    EXPECT_EQ(refresher_.refreshes, 0);
}

TEST_F(LoadEngineTest, WithoutAnImageItOnlySends) {
    Add(0x030000, Ramp(16));
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, nullptr, &refresher_), TransferStatus::Done);
    EXPECT_EQ(instrument_.DataSets().size(), 1u);
    EXPECT_TRUE(instrument_.Requests().empty());
    // Nothing was read into an image, so there is nothing new to show even though a refresher was
    // passed.
    EXPECT_EQ(refresher_.refreshes, 0);
}

TEST_F(LoadEngineTest, ALongEntryGoesOutInPieces) {
    RecordSends();
    Add(0x060000, Ramp(300));
    LoadLibrary(link_, loaded_.library, nullptr, nullptr);
    ASSERT_EQ(instrument_.DataSets().size(), 2u);
    EXPECT_EQ(instrument_.DataSets()[0].first, 0x060000u);
    EXPECT_EQ(instrument_.DataSets()[0].second, Ramp(256));
    // Addresses carry 7 bits per byte, so 256 bytes further on is 2 * 128: the middle byte goes up
    // by 2, not the low byte past 7F.
    EXPECT_EQ(instrument_.DataSets()[1].first, 0x060200u);
    // The ramp starts over at 128, so byte 256 is 0 again and the last 44 bytes equal a fresh
    // ramp.
    EXPECT_EQ(instrument_.DataSets()[1].second, Ramp(44, 0));
    EXPECT_GE(sendTimes_[1] - sendTimes_[0], 25u);
}

TEST_F(LoadEngineTest, ReportsProgress) {
    ProgressRecorder progress;
    Add(0x100000, Ramp(50));
    // The same address twice stays two entries and is sent twice; duplicates are not merged.
    Add(0x100000, Ramp(50));
    LoadLibrary(link_, loaded_.library, nullptr, nullptr, &progress);
    // One step comes before each data set with the count done so far, then a closing step with all
    // done and an empty text.
    EXPECT_EQ(progress.seen, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"Sending data set 1 of 2", "Sending data set 2 of 2", ""}));
}

// Stopped after the tone, the system data sets stay unsent and only the
// tone names are read back.
TEST_F(LoadEngineTest, AStoppedLoadSaysWhatWasNotSentAndReadsBackWhatWas) {
    Add(0x080000, Ramp(246));
    Add(0x100000, Ramp(50));
    Add(0x100000, Ramp(50));
    ProgressRecorder progress;
    progress.stopAt = 1;
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_, &progress),
              TransferStatus::Cancelled);
    ASSERT_EQ(instrument_.DataSets().size(), 1u);
    EXPECT_EQ(instrument_.DataSets()[0].first, 0x080000u);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(
        prompter_.Prompts()[0].text,
        "Loading stopped. Not sent, still as before in the instrument: data sets 2 to 3 of 3");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Varnock");
    EXPECT_EQ(instrument_.Requests().size(), 1u + 64u) << "the patch probe, then the 64 names";
    EXPECT_EQ(refresher_.refreshes, 1);

    // Stopping at 0 refuses the first data set. The instrument's lists keep growing across both
    // loads, so counts unchanged from the first run prove that the second sent and asked nothing.
    progress.stopAt = 0;
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(LoadLibrary(link_, loaded_.library, &memory_, &refresher_, &progress),
              TransferStatus::Cancelled);
    EXPECT_EQ(instrument_.DataSets().size(), 1u) << "nothing more sent";
    EXPECT_EQ(instrument_.Requests().size(), 1u + 64u) << "nothing sent, nothing read back";
    EXPECT_EQ(
        prompter_.Prompts().back().text,
        "Loading stopped. Not sent, still as before in the instrument: data sets 1 to 3 of 3");
}

} // namespace
} // namespace varnock::testsupport
