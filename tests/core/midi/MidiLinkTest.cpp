/*
 * Runs port opening, the input queue and the sending calls against a fake MIDI system, with
 * scripted button presses in place of a user. A test first loads the fake's error lists and the
 * prompter's answers, then calls the link, then reads back boxes, port flags and bytes. Each
 * failed attempt uses up one listed error, so a Retry after the last one succeeds. Fake time moves
 * on during a wait; only the test with a second thread runs on a real clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/midi/Clock.h"
#include "core/midi/MidiSystem.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using MidiPortsOpen = LinkFixture;

TEST_F(MidiPortsOpen, OpensBothDevicesWithoutABox) {
    link_.inDevice = 0;
    link_.outDevice = 0;
    EXPECT_EQ(OpenMidiPorts(link_), 0);
    EXPECT_EQ(&link_.inPort, &ports_.in);
    EXPECT_EQ(&link_.outPort, &ports_.out);
    EXPECT_TRUE(ports_.in.open);
    EXPECT_TRUE(ports_.out.open);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(MidiPortsOpen, InputFailureAsksRetryCancelAndRetryOpens) {
    // Two errors and two Retry answers: the first and second attempts fail with a box each, the
    // third opens the device.
    midi_.inputOpenErrors = {MidiError::kAllocated, MidiError::kAllocated};
    prompter_.Answer({PromptButton::Retry, PromptButton::Retry});
    // Only the address of this variable matters; it stands in for a window and must come back
    // unchanged in the box.
    int owner = 0;
    EXPECT_EQ(OpenMidiPorts(link_, &owner), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 2u);
    const Prompt& box = prompter_.Prompts()[0];
    EXPECT_EQ(box.text, "Cannot open MIDI In device 'Fake In' (4)");
    EXPECT_EQ(box.caption, "Varnock");
    EXPECT_EQ(box.icon, PromptIcon::Exclamation);
    EXPECT_EQ(box.buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(box.owner, &owner);
    EXPECT_TRUE(ports_.in.open);
    EXPECT_TRUE(ports_.out.open);
}

// The input is opened before the output, so giving up on the input ends the call before the output
// is touched. The link still refers to both ports afterwards.
TEST_F(MidiPortsOpen, CancelOnInputNeverTriesOutput) {
    midi_.inputOpenErrors = {MidiError::kAllocated};
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link_), 0);
    EXPECT_EQ(midi_.OutputOpens(), 0);
    EXPECT_FALSE(ports_.out.open);
    EXPECT_EQ(&link_.inPort, &ports_.in);
    EXPECT_EQ(&link_.outPort, &ports_.out);
}

TEST_F(MidiPortsOpen, CancelOnOutputFailsAndLeavesInputOpen) {
    midi_.outputOpenErrors = {MidiError::kNotEnabled};
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link_), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Cannot open MIDI Out device 'Fake Out' (3)");
    // A failed call does not undo its first half: the input opened before the output failed, and
    // it stays open for the caller to close or reopen.
    EXPECT_TRUE(ports_.in.open);
    EXPECT_FALSE(ports_.out.open);
}

TEST_F(MidiPortsOpen, NoDevicesShowTheDriverCodeAndAnEmptyName) {
    // With no input device there is no name to look up, so the quotes in the text stay empty and
    // the open itself yields code 2.
    midi_.inputNames.clear();
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link_), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Cannot open MIDI In device '' (2)");
}

// The box's text stays as it is; the system's reason goes under it, and a
// system without one leaves nothing there.
TEST_F(MidiPortsOpen, TheSystemsReasonGoesUnderTheBoxText) {
    midi_.inputOpenErrors = {MidiError::kAllocated};
    midi_.outputOpenErrors = {MidiError::kBadDeviceId};
    midi_.openFailure = "Device or resource busy";
    // Retry gets the input past its single error, then Cancel gives up on the output, which makes
    // one box for each direction.
    prompter_.Answer({PromptButton::Retry, PromptButton::Cancel});
    EXPECT_NE(OpenMidiPorts(link_), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 2u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Cannot open MIDI In device 'Fake In' (4)");
    EXPECT_EQ(prompter_.Prompts()[0].detail, "Device or resource busy");
    EXPECT_EQ(prompter_.Prompts()[1].text, "Cannot open MIDI Out device 'Fake Out' (2)");
    EXPECT_EQ(prompter_.Prompts()[1].detail, "Device or resource busy");

    midi_.openFailure.clear();
    midi_.inputOpenErrors = {MidiError::kAllocated};
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link_), 0);
    // The prompter keeps its earlier boxes, so the one from this second call is at index 2.
    ASSERT_EQ(prompter_.Prompts().size(), 3u);
    EXPECT_EQ(prompter_.Prompts()[2].detail, "");
}

TEST_F(MidiPortsOpen, OpeningAnOpenPortClosesItFirst) {
    ASSERT_EQ(OpenInput(midi_, ports_.in, 0), 0);
    ASSERT_EQ(OpenOutput(midi_, ports_.out, 0), 0);
    // Each direction now counts two opens but one close, which is the close done by the reopening.
    // Without it the first device handle would be left behind.
    EXPECT_EQ(OpenInput(midi_, ports_.in, 0), 0);
    EXPECT_EQ(OpenOutput(midi_, ports_.out, 0), 0);
    EXPECT_EQ(midi_.InputOpens(), 2);
    EXPECT_EQ(midi_.InputCloses(), 1);
    EXPECT_EQ(midi_.OutputOpens(), 2);
    EXPECT_EQ(midi_.OutputCloses(), 1);
    EXPECT_EQ(CloseInput(midi_, ports_.in), 0);
    EXPECT_EQ(CloseOutput(midi_, ports_.out), 0);
    EXPECT_FALSE(ports_.in.open);
    EXPECT_FALSE(ports_.out.open);
    EXPECT_FALSE(midi_.InputOpen());
    EXPECT_FALSE(midi_.OutputOpen());
}

using MidiInputTest = OpenLinkFixture;

// Takes the next waiting message, or returns no bytes if none comes within 10 ms. Take expects a
// moment on the clock rather than a duration, hence the sum.
Bytes Taken(MidiInPort& port, Clock& clock) {
    InputMessage message;
    if (!port.Take(clock, clock.Milliseconds() + 10, message)) {
        return {};
    }
    return Bytes(message.Bytes().begin(), message.Bytes().end());
}

TEST_F(MidiInputTest, ExclusiveMessagesWaitInTheirOrderUntilTaken) {
    const Bytes first = HandDataSet(0x100000, {1, 2, 3});
    const Bytes second = HandDataSet(0x100000, {4, 5, 6});
    midi_.Deliver(first);
    midi_.Deliver(second);
    midi_.Deliver({0x91, 0x3C, 0x40}); // channel messages are not kept
    EXPECT_EQ(ports_.in.Waiting(), 2u);
    EXPECT_EQ(Taken(ports_.in, clock_), first);
    EXPECT_EQ(Taken(ports_.in, clock_), second);
    const std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(Taken(ports_.in, clock_), Bytes{});
    // Exactly 10, since fake time advances only as far as the wait asks; a Take that returned
    // early on an empty queue would show 0.
    EXPECT_EQ(clock_.Milliseconds() - start, 10u) << "an empty queue waits until the deadline";
}

TEST_F(MidiInputTest, AFullQueueLetsTheOldestGo) {
    // The counter is also the data byte, so each message can be told apart. Two more are delivered
    // than fit: 0 and 1 are dropped and 2 becomes the oldest one left.
    for (std::uint8_t n = 0; n < kInputQueueLength + 2; ++n) {
        midi_.Deliver(HandDataSet(0x100000, {n}));
    }
    EXPECT_EQ(ports_.in.Waiting(), kInputQueueLength);
    EXPECT_EQ(Taken(ports_.in, clock_), HandDataSet(0x100000, {2}));
}

TEST_F(MidiInputTest, LongMessagesAreCutToTheBuffer) {
    Bytes huge = HandDataSet(0x040000, Pattern(65536, 3));
    midi_.Deliver(huge);
    // The start of the message is kept and the rest thrown away, so a cut message has no F7 at its
    // end. Whoever takes it must check for that.
    EXPECT_EQ(Taken(ports_.in, clock_), Bytes(huge.begin(), huge.begin() + kInputBufferSize));
    EXPECT_EQ(ports_.in.Waiting(), 0u) << "the cut-off tail must not arrive as a message";
}

TEST_F(MidiInputTest, WhatWaitsGoesWithTheDevice) {
    midi_.Deliver(HandDataSet(0x100000, {1}));
    // Closing empties the queue, and reopening must not bring the old message back as if the new
    // session had received it.
    CloseInput(midi_, ports_.in);
    EXPECT_EQ(ports_.in.Waiting(), 0u);
    ASSERT_EQ(OpenInput(midi_, ports_.in, 0), 0);
    EXPECT_EQ(ports_.in.Waiting(), 0u);
}

// The wait sleeps on the queue: a message from the driver's thread ends it
// at once, long before the deadline.
TEST(MidiInPortWait, AMessageFromAnotherThreadEndsTheWait) {
    // A real clock is needed here, because the other thread sleeps in real time. The port is used
    // alone, with no MIDI system behind it.
    SteadyClock clock;
    MidiInPort port;
    const Bytes message = HandDataSet(0x100000, {7});
    // The thread uses port and message by reference, so both must outlive the join at the end.
    std::thread driver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        port.Received(message);
    });
    const auto start = std::chrono::steady_clock::now();
    InputMessage taken;
    // Keep this an EXPECT: an ASSERT would leave the test before the join, and destroying a
    // joinable thread ends the whole program.
    EXPECT_TRUE(port.Take(clock, clock.Milliseconds() + 10'000, taken));
    // Five seconds lies far above the 20 ms delay, so a slow machine still passes, and well below
    // the 10 second deadline, so a wait that sleeps through to it fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Bytes(taken.Bytes().begin(), taken.Bytes().end()), message);
    driver.join();
}

using SendLongTest = OpenLinkFixture;

TEST_F(SendLongTest, SendErrorRetryThenCancel) {
    const Bytes bytes = HandDataSet(0x030000, {2});
    midi_.sendErrors = {MidiError::kNotReady};
    prompter_.Answer(PromptButton::Retry);
    SendLong(link_, bytes);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Sysex Send Error (67)");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Varnock");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompter_.Prompts()[0].owner, nullptr);
    // One copy only: the attempt that failed must not count as sent, and the Retry must not send
    // twice.
    EXPECT_EQ(midi_.LongSent(), std::vector<Bytes>{bytes});

    midi_.ClearSent();
    midi_.sendErrors = {MidiError::kNotReady};
    prompter_.Answer(PromptButton::Cancel);
    SendLong(link_, bytes);
    EXPECT_TRUE(midi_.LongSent().empty()) << "a cancelled send is dropped";
    EXPECT_EQ(prompter_.Prompts().size(), 2u);
}

TEST_F(SendLongTest, AClosedOutputGetsTheSendErrorBox) {
    // Sending on a closed port goes through the same box as a device error, only with another
    // code, 5 in place of 67.
    CloseOutput(midi_, ports_.out);
    prompter_.Answer(PromptButton::Cancel);
    SendLong(link_, HandDataSet(0x030000, {2}));
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Sysex Send Error (5)");
}

// Every message the device took, byte for byte.
class RawMidiSystem : public FakeMidiSystem {
  public:
    using FakeMidiSystem::FakeMidiSystem;
    // Keeps a copy and still passes the message on, so the sender gets the result of the base
    // class.
    int Take(const Bytes& message) override {
        taken.push_back(message);
        return FakeMidiSystem::Take(message);
    }
    std::vector<Bytes> taken;
};

TEST(SendShortTest, ChannelMessagesGoOutWithTheirOwnLength) {
    FakeClock clock;
    RawMidiSystem midi(clock);
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link(ports, midi, clock, prompter);
    ASSERT_EQ(OpenMidiOutput(link), 0);
    // The status is the lowest byte and the data follow upwards: 0x403C91 goes out as 91 3C 40. A
    // program change has one data byte, so from 0x7F05C1 the 7F is left out, and 0xFE goes out
    // alone.
    EXPECT_EQ(SendShort(link, 0x403C91), 0);
    EXPECT_EQ(SendShort(link, 0x7F05C1), 0);
    EXPECT_EQ(SendShort(link, 0xFE), 0);
    EXPECT_EQ(SendShort(link, 0xF0), MidiError::kInvalidParam) << "exclusive is no short message";
    // Three messages for four calls: the refused 0xF0 must not reach the device.
    EXPECT_EQ(midi.taken, (std::vector<Bytes>{{0x91, 0x3C, 0x40}, {0xC1, 0x05}, {0xFE}}));
}

} // namespace
} // namespace varnock::testsupport
