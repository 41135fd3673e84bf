/*
 * Tests a queue that stands between the link and the MIDI system and hands messages to the device
 * from a writer thread of its own. The fixture gives the link the queue as its system, so sends
 * pass through the queue to OrderedMidiSystem, which notes what the device accepted.
 * ManualPaceClock decides when the writer wakes: free running it never blocks, while held it
 * sleeps until the test calls Advance. Held tests follow a fixed order: stop the writer on a first
 * message, queue more behind it, advance the time, drain, then compare.
 */
#include "core/midi/OutputQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/midi/MidiLink.h"
#include "tests/support/DataSets.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {
namespace {

// Time moves only when the test says, or, free running, to whatever moment
// the writer sleeps until. Either way the waits it was asked for are kept.
class ManualPaceClock : public PaceClock {
  public:
    explicit ManualPaceClock(bool freeRunning) : freeRunning_(freeRunning) {}

    std::int64_t Microseconds() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void SleepUntil(std::int64_t microseconds) override {
        std::unique_lock lock(mutex_);
        // The wait is noted as a length, not a moment, so tests can compare it directly with a
        // wire time.
        sleeps_.push_back(microseconds - now_);
        if (freeRunning_) {
            // Taking the larger value keeps time from running backwards when the moment asked for
            // has already passed.
            now_ = std::max(now_, microseconds);
            return;
        }
        // The sleeping writer and WaitForSleeps share one condition variable, so each change wakes
        // all waiters and each checks its own condition again. An Advance that falls short of the
        // moment leaves the writer asleep.
        changed_.notify_all();
        changed_.wait(lock, [&] { return now_ >= microseconds; });
    }
    void Advance(std::int64_t microseconds) {
        std::lock_guard lock(mutex_);
        now_ += microseconds;
        changed_.notify_all();
    }
    // Returns once the writer has begun its count-th sleep.
    void WaitForSleeps(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return sleeps_.size() >= count; });
    }
    std::vector<std::int64_t> Sleeps() {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

  private:
    const bool freeRunning_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t now_ = 1'000'000;
    std::vector<std::int64_t> sleeps_;
};

// Long and short messages in the one order the device got them.
class OrderedMidiSystem : public FakeMidiSystem {
  public:
    using FakeMidiSystem::FakeMidiSystem;
    int SendLong(MidiHandle handle, MidiHeader* header) override {
        // A refused message never reaches the base fake and is not recorded, so got holds only
        // what the device took.
        if (refusing) {
            return MidiError::kNotReady;
        }
        const int code = FakeMidiSystem::SendLong(handle, header);
        if (code == MidiError::kNoError) {
            got.emplace_back(header->data, header->data + header->bufferLength);
        }
        return code;
    }
    int SendShort(MidiHandle handle, std::uint32_t message) override {
        // Only the status byte is kept, enough to show a short message's place in the order:
        // 0x05C0 is noted as {0xC0}.
        got.push_back({static_cast<std::uint8_t>(message)});
        return FakeMidiSystem::SendShort(handle, message);
    }
    // Filled without a lock, so tests read it only after Drain, after CloseOutput, or once the
    // Send of a request has returned.
    std::vector<Bytes> got;
    // Atomic because the test thread flips it while the writer may be sending.
    std::atomic<bool> refusing{false};
};

class OutputQueueTest : public ::testing::Test {
  protected:
    explicit OutputQueueTest(bool freeRunning = true) : pace_(freeRunning) {}
    void SetUp() override { ASSERT_EQ(OpenMidiPorts(link_), 0); }
    // The ports are closed here, while all members still exist. Members are destroyed in reverse
    // order, so ports_ goes before queue_, and queue_ before the system and clock it uses.
    void TearDown() override {
        CloseOutput(queue_, ports_.out);
        CloseInput(queue_, ports_.in);
    }
    void Send(const Bytes& bytes) {
        auto message = AllocateOutputMessage();
        std::copy(bytes.begin(), bytes.end(), message->data.begin());
        message->header.bufferLength = static_cast<std::uint32_t>(bytes.size());
        EXPECT_EQ(SendLong(link_, std::move(message)), 0);
    }

    FakeClock clock_;
    ManualPaceClock pace_;
    OrderedMidiSystem midi_{clock_};
    OutputQueue queue_{midi_, pace_};
    ScriptedPrompter prompter_;
    MidiPorts ports_;
    MidiLink link_{ports_, queue_, clock_, prompter_};
};

// The writer is held on the wire time of the first message while the test
// queues the rest behind it.
class HeldOutputQueueTest : public OutputQueueTest {
  protected:
    HeldOutputQueueTest() : OutputQueueTest(false) {}
    void HoldOnFirst(const Bytes& first) {
        midi_.stillPlayingReleases = 1;
        Send(first);
        // Waiting for the first sleep makes sure the first message has left the queue. Otherwise
        // the writer might take later messages before the test has finished queuing them.
        pace_.WaitForSleeps(1);
    }
};

TEST_F(OutputQueueTest, PacesByTheExactWireTimeOfADevicePlayingLikeACable) {
    midi_.stillPlayingReleases = 1;
    const Bytes a = HandDataSet(0x030000, {2});
    const Bytes b = HandDataSet(0x030001, std::vector<std::uint8_t>(246, 1));
    Send(a);
    Send(b);
    queue_.Drain();
    EXPECT_EQ(midi_.got, (std::vector<Bytes>{a, b}));
    // At 320 microseconds a byte, 3520 is the 11 bytes of a data set with one data byte, and 81920
    // is the 256 bytes of one with 246.
    EXPECT_EQ(pace_.Sleeps(), (std::vector<std::int64_t>{3520, 81920}));
}

TEST_F(OutputQueueTest, ADeviceThatLetsGoAtOnceIsNotPaced) {
    Send(HandDataSet(0x030000, {2}));
    Send(HandDataSet(0x030001, {3}));
    queue_.Drain();
    EXPECT_EQ(midi_.got.size(), 2u);
    EXPECT_TRUE(pace_.Sleeps().empty());
}

TEST_F(HeldOutputQueueTest, ALaterDataSetToTheSameBytesReplacesTheWaitingOne) {
    const Bytes first = HandDataSet(0x030010, {0});
    HoldOnFirst(first);
    // The set with {2} takes the place of the waiting {1}, ahead of {5}. The set with {3} may not
    // do the same to {2}: it would then go out before {1, 1}, which writes the same byte, and the
    // device would end up with 1 instead of 3.
    Send(HandDataSet(0x030000, {1}));
    Send(HandDataSet(0x030001, {5}));
    Send(HandDataSet(0x030000, {2}));
    Send(HandDataSet(0x030000, {1, 1})); // other length: its own message
    Send(HandDataSet(0x030000, {3}));    // behind one that writes the same byte
    // Changed while the writer is asleep, before Advance lets it run and ask the device again.
    midi_.stillPlayingReleases = 0;
    pace_.Advance(10'000);
    queue_.Drain();
    EXPECT_EQ(midi_.got,
              (std::vector<Bytes>{first, HandDataSet(0x030000, {2}), HandDataSet(0x030001, {5}),
                                  HandDataSet(0x030000, {1, 1}), HandDataSet(0x030000, {3})}));
}

TEST_F(HeldOutputQueueTest, EveryOtherMessageKeepsItsOrderAndARequestWaitsForTheSendsBeforeIt) {
    const Bytes first = HandDataSet(0x030010, {0});
    HoldOnFirst(first);
    const Bytes data = HandDataSet(0x030000, {1});
    const Bytes request = HandRequest(0x030000, 1);
    Send(data);
    SendShort(link_, 0xC0 | (5u << 8));
    std::vector<Bytes> seenWhenAnswered;
    // Sending a request blocks until the request itself has been handed over, so it runs on its
    // own thread while this one moves the clock. What that thread sees on return must already
    // include the request.
    std::thread asker([&] {
        Send(request);
        seenWhenAnswered = midi_.got;
    });
    pace_.WaitForSleeps(1);
    midi_.stillPlayingReleases = 0;
    pace_.Advance(10'000);
    asker.join();
    const std::vector<Bytes> expected{first, data, {0xC0}, request};
    EXPECT_EQ(seenWhenAnswered, expected);
    queue_.Drain();
    EXPECT_EQ(midi_.got, expected);
}

TEST_F(HeldOutputQueueTest, WaitPlayedReturnsOnceTheLastMessageIsOffTheWire) {
    const std::int64_t start = pace_.Microseconds();
    HoldOnFirst(HandDataSet(0x030000, {1}));
    // Late on purpose: a wait that does not wait returns before it.
    std::thread wire([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pace_.Advance(10'000);
    });
    EXPECT_EQ(WaitPlayed(link_), 0);
    // The held clock moves only through Advance, so a wait that returned early would show a
    // difference of 0 here.
    EXPECT_GE(pace_.Microseconds() - start, 3520);
    wire.join();
}

TEST_F(HeldOutputQueueTest, ADeviceThatRefusesForASecondGetsTheSendErrorBoxOnTheSendersThread) {
    const Bytes first = HandDataSet(0x030000, {1});
    midi_.refusing = true;
    Send(first);
    pace_.WaitForSleeps(1);
    Send(HandDataSet(0x030001, {2})); // refused for less than the limit: queued
    EXPECT_TRUE(prompter_.Prompts().empty());

    // One second of refusal reaches the limit. The next Send then raises the box on its own
    // thread, and Cancel drops only that new message: the two already queued go out once the
    // device accepts again, and {3} is missing from the final list.
    pace_.Advance(1'000'000);
    pace_.WaitForSleeps(2); // refused again, so the device is not read while it turns
    prompter_.Answer(PromptButton::Cancel);
    Send(HandDataSet(0x030002, {3}));
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Sysex Send Error (67)");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::RetryCancel);

    midi_.refusing = false;
    pace_.Advance(10'000);
    Send(HandDataSet(0x030003, {4}));
    queue_.Drain();
    EXPECT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(midi_.got,
              (std::vector<Bytes>{first, HandDataSet(0x030001, {2}), HandDataSet(0x030003, {4})}));
}

TEST_F(OutputQueueTest, ClosingHandsOverWhatWaitsBeforeThePortCloses) {
    midi_.stillPlayingReleases = 1;
    for (std::uint8_t v = 0; v < 3; ++v) {
        Send(HandDataSet(0x030000 + v, {v}));
    }
    // Closing has to pass on the messages still waiting, so all three arrive although nothing
    // drained the queue first.
    CloseOutput(queue_, ports_.out);
    EXPECT_EQ(midi_.got.size(), 3u);
    EXPECT_FALSE(midi_.OutputOpen());
}

TEST_F(OutputQueueTest, ClosingOnADeviceThatTakesNothingGivesUpAfterTheLimit) {
    midi_.refusing = true;
    Send(HandDataSet(0x030000, {1}));
    Send(HandDataSet(0x030001, {2}));
    // The free running clock jumps over each wait, so the limit is reached without real delay. The
    // close then discards both messages and still closes the device.
    CloseOutput(queue_, ports_.out);
    EXPECT_TRUE(midi_.got.empty());
    EXPECT_FALSE(midi_.OutputOpen());
    EXPECT_TRUE(prompter_.Prompts().empty()) << "no box from the writer";
}

} // namespace
} // namespace varnock::testsupport
