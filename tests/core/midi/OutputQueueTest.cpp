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
        sleeps_.push_back(microseconds - now_);
        if (freeRunning_) {
            now_ = std::max(now_, microseconds);
            return;
        }
        changed_.notify_all();
        changed_.wait(lock, [&] { return freeRunning_ || now_ >= microseconds; });
        now_ = std::max(now_, microseconds);
    }
    // From now on every wait passes at once, a held one too.
    void RunFree() {
        std::lock_guard lock(mutex_);
        freeRunning_ = true;
        changed_.notify_all();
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
    bool freeRunning_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t now_ = 1'000'000;
    std::vector<std::int64_t> sleeps_;
};

// Every message in the one order the device took them.
class OrderedMidiSystem : public FakeMidiSystem {
  public:
    using FakeMidiSystem::FakeMidiSystem;
    int Take(const Bytes& message) override {
        if (refusing) {
            return MidiError::kNotReady;
        }
        got.push_back(message);
        takers.push_back(std::this_thread::get_id());
        return FakeMidiSystem::Take(message);
    }
    std::vector<Bytes> got;
    std::vector<std::thread::id> takers;
    std::atomic<bool> refusing{false};
};

class OutputQueueTest : public ::testing::Test {
  protected:
    explicit OutputQueueTest(bool freeRunning = true) : pace_(freeRunning) {}
    void SetUp() override { ASSERT_EQ(OpenMidiPorts(link_), 0); }
    void TearDown() override {
        CloseOutput(queue_, ports_.out);
        CloseInput(queue_, ports_.in);
    }
    void Send(const Bytes& bytes) { SendLong(link_, bytes); }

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
    // What comes after it is not paced.
    void HoldOnFirst(const Bytes& first) {
        midi_.paced = true;
        Send(first);
        pace_.WaitForSleeps(1);
        midi_.paced = false;
    }
};

TEST_F(OutputQueueTest, PacesByTheExactWireTimeOfADevicePlayingLikeACable) {
    EXPECT_EQ(WireTimeUs(13), 4160);
    EXPECT_EQ(WireTimeUs(256), 81920);
    EXPECT_EQ(WireTimeUs(0), 0);
    midi_.paced = true;
    const Bytes a = HandDataSet(0x030000, {2});
    const Bytes b = HandDataSet(0x030001, std::vector<std::uint8_t>(246, 1));
    Send(a);
    Send(b);
    WaitPlayed(link_);
    EXPECT_EQ(midi_.got, (std::vector<Bytes>{a, b}));
    EXPECT_EQ(pace_.Sleeps(), (std::vector<std::int64_t>{3520, 81920}));
}

TEST_F(OutputQueueTest, ADeviceThatLetsGoAtOnceIsNotPaced) {
    Send(HandDataSet(0x030000, {2}));
    Send(HandDataSet(0x030001, {3}));
    WaitPlayed(link_);
    EXPECT_EQ(midi_.got.size(), 2u);
    EXPECT_TRUE(pace_.Sleeps().empty());
}

// No thread hop for a request's way out when nothing waits before it.
TEST_F(OutputQueueTest, WithNothingWaitingAnUnpacedDeviceTakesTheMessageOnTheSendersThread) {
    Send(HandDataSet(0x030000, {2}));
    EXPECT_EQ(midi_.takers, std::vector<std::thread::id>{std::this_thread::get_id()});
    midi_.paced = true;
    Send(HandDataSet(0x030001, {3}));
    WaitPlayed(link_);
    ASSERT_EQ(midi_.takers.size(), 2u);
    EXPECT_NE(midi_.takers[1], std::this_thread::get_id()) << "a paced device has the writer";
}

TEST_F(HeldOutputQueueTest, ALaterDataSetToTheSameBytesReplacesTheWaitingOne) {
    const Bytes first = HandDataSet(0x030010, {0});
    HoldOnFirst(first);
    Send(HandDataSet(0x030000, {1}));
    Send(HandDataSet(0x030001, {5}));
    Send(HandDataSet(0x030000, {2}));
    Send(HandDataSet(0x030000, {1, 1})); // other length: its own message
    Send(HandDataSet(0x030000, {3}));    // behind one that writes the same byte
    pace_.Advance(10'000);
    WaitPlayed(link_);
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
    std::thread asker([&] {
        Send(request);
        seenWhenAnswered = midi_.got;
    });
    pace_.WaitForSleeps(1);
    pace_.Advance(10'000);
    asker.join();
    const std::vector<Bytes> expected{first, data, {0xC0, 0x05}, request};
    EXPECT_EQ(seenWhenAnswered, expected);
    WaitPlayed(link_);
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
    WaitPlayed(link_);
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
    WaitPlayed(link_);
    EXPECT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(midi_.got,
              (std::vector<Bytes>{first, HandDataSet(0x030001, {2}), HandDataSet(0x030003, {4})}));
}

TEST_F(OutputQueueTest, ClosingHandsOverWhatWaitsBeforeThePortCloses) {
    midi_.paced = true;
    for (std::uint8_t v = 0; v < 3; ++v) {
        Send(HandDataSet(0x030000 + v, {v}));
    }
    CloseOutput(queue_, ports_.out);
    EXPECT_EQ(midi_.got.size(), 3u);
    EXPECT_FALSE(midi_.OutputOpen());
}

// Time stands still until both are queued: a free-running writer could reach
// the limit between the two sends, and the second would rightly get its box.
TEST_F(HeldOutputQueueTest, ClosingOnADeviceThatTakesNothingGivesUpAfterTheLimit) {
    midi_.refusing = true;
    Send(HandDataSet(0x030000, {1}));
    pace_.WaitForSleeps(1);
    Send(HandDataSet(0x030001, {2}));
    pace_.RunFree();
    CloseOutput(queue_, ports_.out);
    EXPECT_TRUE(midi_.got.empty());
    EXPECT_FALSE(midi_.OutputOpen());
    EXPECT_TRUE(prompter_.Prompts().empty()) << "no box from the writer";
}

} // namespace
} // namespace varnock::testsupport
