/*
 * Checks that a monitor placed between a MIDI link and a fake device copies traffic into a ring
 * without disturbing it. The link is opened on the monitor, so messages pass through it in both
 * directions while the fake records what reached the device. Tests then empty the ring and compare
 * the copies with what was delivered or sent.
 */
#include "core/monitor/MonitorMidiSystem.h"

#include <gtest/gtest.h>

#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/monitor/MessageRing.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {
namespace {

class MonitorMidiSystemTest : public ::testing::Test {
  protected:
    // Popping removes what it returns, so a second call yields only messages that arrived since
    // the first.
    std::vector<MonitoredMessage> Drain() {
        std::vector<MonitoredMessage> messages;
        MonitoredMessage message;
        while (ring_.Pop(message)) {
            messages.push_back(message);
        }
        return messages;
    }

    // Construction order matters: the monitor takes the fake device, clock and ring, and the link
    // takes the monitor, so each must be declared after what it is built from.
    testsupport::FakeClock clock_{500};
    testsupport::FakeMidiSystem midi_{clock_};
    MessageRing ring_{8};
    MonitorMidiSystem monitor_{midi_, clock_, ring_};
    testsupport::ScriptedPrompter prompter_;
    MidiPorts ports_;
    MidiLink link_{ports_, monitor_, clock_, prompter_};
};

Bytes Of(const MonitoredMessage& message) {
    return Bytes(message.Bytes().begin(), message.Bytes().end());
}

TEST_F(MonitorMidiSystemTest, EveryMessageInAndOutIsCopiedAndStillArrives) {
    ASSERT_EQ(OpenMidiPorts(link_), 0);
    const Bytes reply = DataSet(0x100000, Ramp(50));
    midi_.Deliver(reply);
    EXPECT_EQ(ports_.in.Waiting(), 1u) << "the program still gets it";
    clock_.Advance(5);
    midi_.Deliver({0xFE});
    midi_.Deliver({0x91, 60, 100});
    SendByte(link_, 0x100000, 64);
    // The status sits in the low byte and the data above it: 0xC1 | 5 << 8 is 0x05C1, recorded as
    // the two bytes C1 05.
    SendShort(link_, 0xC1 | 5 << 8);

    const std::vector<MonitoredMessage> seen = Drain();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(Of(seen[0]), reply);
    EXPECT_EQ(seen[0].direction, MessageDirection::In);
    EXPECT_EQ(seen[0].timeMs, 500u);
    EXPECT_EQ(Of(seen[1]), Bytes({0xFE}));
    EXPECT_EQ(seen[1].timeMs, 505u);
    EXPECT_EQ(Of(seen[2]), Bytes({0x91, 60, 100}));
    EXPECT_EQ(Of(seen[3]), DataSet(0x100000, {64}));
    EXPECT_EQ(seen[3].direction, MessageDirection::Out);
    EXPECT_EQ(Of(seen[4]), Bytes({0xC1, 5}));
    EXPECT_EQ(midi_.LongSent().size(), 1u) << "sends still reach the device";
    EXPECT_EQ(midi_.ShortSent().size(), 1u);
}

TEST_F(MonitorMidiSystemTest, AFullRingNeverHoldsUpTheTraffic) {
    ASSERT_EQ(OpenMidiPorts(link_), 0);
    for (int n = 0; n < 20; ++n) {
        SendShort(link_, 0x90 | static_cast<std::uint32_t>(n) << 8);
    }
    EXPECT_EQ(midi_.ShortSent().size(), 20u);
    EXPECT_EQ(Drain().size(), 8u);
    // 20 sends into 8 places leave 12 dropped, and emptying the ring does not reset that count.
    EXPECT_EQ(ring_.Dropped(), 12u);
}

TEST_F(MonitorMidiSystemTest, ExclusiveInputIsSeenWhileTheProgramHasNotTakenTheOneBefore) {
    ASSERT_EQ(OpenMidiPorts(link_), 0);
    const Bytes first = DataSet(0x100000, Ramp(5));
    const Bytes second = DataSet(0x100005, Ramp(3));
    midi_.Deliver(first);
    midi_.Deliver(second); // the first still waits for the program
    const std::vector<MonitoredMessage> seen = Drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Of(seen[1]), second);
    EXPECT_EQ(seen[1].direction, MessageDirection::In);
    EXPECT_EQ(ports_.in.Waiting(), 2u);
}

TEST_F(MonitorMidiSystemTest, WhileNotRecordingTheRingStaysEmptyAndTrafficFlows) {
    ASSERT_EQ(OpenMidiPorts(link_), 0);
    monitor_.SetRecording(false);
    midi_.Deliver({0x91, 60, 100});
    midi_.Deliver(DataSet(0x100000, Ramp(5)));
    SendShort(link_, 0xC1 | 5 << 8);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(ring_.Dropped(), 0u);
    EXPECT_EQ(midi_.ShortSent().size(), 1u);
    // Two messages came in, but just the exclusive one counts as waiting; the short one does not.
    EXPECT_EQ(ports_.in.Waiting(), 1u);

    monitor_.SetRecording(true);
    // One entry after resuming shows that the paused messages are not replayed.
    SendShort(link_, 0xC1 | 6 << 8);
    EXPECT_EQ(Drain().size(), 1u);
}

} // namespace
} // namespace varnock::testsupport
