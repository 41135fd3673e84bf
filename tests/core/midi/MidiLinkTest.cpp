/*
 * Checks how MIDI ports are opened, fed, sent to and closed, using a scripted fake system in place
 * of real devices. Tests on the link fixtures queue error codes in midi_ and button answers in
 * prompter_ before the call, then read the outcome from ports_, the recorded prompts and the
 * fake's counters. A queued code is used up by one attempt, so the number queued decides how many
 * boxes appear. Time in the send and pacer tests comes from a fake clock, which lets them demand
 * exact milliseconds.
 */
#include <gtest/gtest.h>

#include "core/midi/MidiSystem.h"
#include "core/midi/WirePacer.h"
#include "core/porthub/PortHub.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using MidiPortsOpen = LinkFixture;

TEST_F(MidiPortsOpen, OpensBothDevicesWithoutABox) {
    link_.inDevice = 0;
    link_.outDevice = 0;
    EXPECT_EQ(OpenMidiPorts(link_), 0);
    // The link must refer to the caller's own port objects, because the checks here read ports_
    // directly.
    EXPECT_EQ(&link_.inPort, &ports_.in);
    EXPECT_EQ(&link_.outPort, &ports_.out);
    EXPECT_TRUE(ports_.in.open);
    EXPECT_TRUE(ports_.out.open);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(MidiPortsOpen, InputFailureAsksRetryCancelAndRetryOpens) {
    // Two queued codes fail the first two attempts and each Retry answers one box, so the third
    // attempt opens the input and exactly two prompts are on record.
    midi_.inputOpenErrors = {MidiError::kAllocated, MidiError::kAllocated};
    prompter_.Answer({PromptButton::Retry, PromptButton::Retry});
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

// Input is opened before output, so a Cancel at the input box ends the call while the output
// counter is still zero.
TEST_F(MidiPortsOpen, CancelOnInputNeverTriesOutput) {
    midi_.inputOpenErrors = {MidiError::kAllocated};
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link_), 0);
    EXPECT_EQ(midi_.OutputOpens(), 0);
    EXPECT_FALSE(ports_.out.open);
    EXPECT_EQ(&link_.inPort, &ports_.in);
    EXPECT_EQ(&link_.outPort, &ports_.out);
}

// A failure on the output does not undo the input opened just before it, so a caller that gets a
// nonzero result may still hold an open input port.
TEST_F(MidiPortsOpen, CancelOnOutputFailsAndLeavesInputOpen) {
    midi_.outputOpenErrors = {MidiError::kNotEnabled};
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link_), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Cannot open MIDI Out device 'Fake Out' (3)");
    EXPECT_TRUE(ports_.in.open);
    EXPECT_FALSE(ports_.out.open);
}

TEST_F(MidiPortsOpen, NoDevicesShowTheDriverCodeAndAnEmptyName) {
    // Without any device names the open fails by itself, with no queued code: the box shows 2 and
    // empty quotes.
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
    // Retry gets the input open on its second attempt and the call moves on to the output, where
    // Cancel ends it, which makes one box for each device.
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
    // The prompter keeps its record across calls, so the box from this call is the third, at index
    // 2.
    ASSERT_EQ(prompter_.Prompts().size(), 3u);
    EXPECT_EQ(prompter_.Prompts()[2].detail, "");
}

TEST_F(MidiPortsOpen, OpeningAnOpenPortClosesItFirst) {
    ASSERT_EQ(OpenInput(midi_, ports_.in, 0), 0);
    ASSERT_EQ(OpenOutput(midi_, ports_.out, 0), 0);
    EXPECT_EQ(OpenInput(midi_, ports_.in, 0), 0);
    EXPECT_EQ(OpenOutput(midi_, ports_.out, 0), 0);
    // The first open of each port had nothing to close and the second closed the port before
    // opening it again, hence 2 opens and 1 close before the explicit closes below.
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

using MidiInput = OpenLinkFixture;

TEST_F(MidiInput, OneBufferHoldsOneMessageUntilRecycled) {
    const Bytes first = HandDataSet(0x100000, {1, 2, 3});
    const Bytes second = HandDataSet(0x100000, {4, 5, 6});
    midi_.Deliver(first);
    midi_.Deliver(second); // no buffer: lost
    ASSERT_TRUE(ports_.in.longArrived.load());
    MidiHeader* header = ports_.in.bufferHeader.load();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Bytes(header->data, header->data + header->bytesRecorded), first);

    // Recycling clears longArrived and gives the same header back to the driver. Anything needed
    // from the first message has to be read before this point, since the next delivery overwrites
    // the buffer that header points to.
    EXPECT_EQ(RecycleInput(link_, header), 0);
    EXPECT_FALSE(ports_.in.longArrived.load());
    midi_.Deliver(second);
    ASSERT_TRUE(ports_.in.longArrived.load());
    EXPECT_EQ(Bytes(header->data, header->data + header->bytesRecorded), second);
}

TEST_F(MidiInput, LongMessagesAreCutToTheBuffer) {
    Bytes huge = HandDataSet(0x040000, Pattern(65536, 3));
    midi_.Deliver(huge);
    MidiHeader* header = ports_.in.bufferHeader.load();
    ASSERT_NE(header, nullptr);
    // The message carries 65536 data bytes, more than the buffer takes, so recording stops at the
    // buffer size and it is the start of the message that is kept.
    EXPECT_EQ(header->bytesRecorded, kInputBufferSize);
    EXPECT_EQ(Bytes(header->data, header->data + 256), Bytes(huge.begin(), huge.begin() + 256));
    RecycleInput(link_, header);
    EXPECT_FALSE(ports_.in.longArrived.load()) << "the cut-off tail must not arrive as a message";
}

TEST_F(MidiInput, ShortMessagesAreRecordedPacked) {
    midi_.Deliver({0x91, 0x3C, 0x40});
    EXPECT_TRUE(ports_.in.shortArrived.load());
    // The status goes in the lowest byte and the data bytes above it: 0x91 + (0x3C << 8) + (0x40
    // << 16) = 0x403C91.
    EXPECT_EQ(ports_.in.shortMessage.load(), 0x403C91u);
    EXPECT_FALSE(ports_.in.longArrived.load());
}

TEST(PortHub, CallbacksWriteOnlyTheirFields) {
    MidiInPort port;
    MidiHeader header;
    // The 7 sits where a long message would carry its header's address, so if an error or open
    // notice were handled like data, bufferHeader would no longer be null.
    MIDIINCALLBACK(1, kMimLongError, reinterpret_cast<std::uintptr_t>(&port), 7, 0);
    MIDIINCALLBACK(1, kMimOpen, reinterpret_cast<std::uintptr_t>(&port), 7, 0);
    EXPECT_FALSE(port.shortArrived.load());
    EXPECT_FALSE(port.longArrived.load());
    EXPECT_EQ(port.bufferHeader.load(), nullptr);

    MIDIINCALLBACK(1, kMimData, reinterpret_cast<std::uintptr_t>(&port), 0x7F40B0, 0);
    EXPECT_EQ(port.shortArrived.load(), 1);
    EXPECT_EQ(port.shortMessage.load(), 0x7F40B0u);
    EXPECT_FALSE(port.longArrived.load());

    // A long message passes its header's address as an integer. The callback stores it and sets
    // longArrived, but leaves handle and open as they were.
    MIDIINCALLBACK(1, kMimLongData, reinterpret_cast<std::uintptr_t>(&port),
                   reinterpret_cast<std::uintptr_t>(&header), 0);
    EXPECT_EQ(port.longArrived.load(), 1);
    EXPECT_EQ(port.bufferHeader.load(), &header);
    EXPECT_EQ(port.handle, kNoHandle);
    EXPECT_EQ(port.open, 0);

    MIDIOUTCALLBACK(1, kMomDone, reinterpret_cast<std::uintptr_t>(&port), 0, 0);
    EXPECT_EQ(GETPORTHUBVERSION(), 0x0100);
    EXPECT_EQ(WEP(0), 1);
}

using SendLongTest = OpenLinkFixture;

// Builds a message ready for SendLong. The bytes are copied over storage that already exists, so
// they must fit in data, and bufferLength must be set because it tells the driver how much of that
// storage to send.
std::unique_ptr<OutputMessage> Message(const Bytes& bytes) {
    auto message = AllocateOutputMessage();
    std::copy(bytes.begin(), bytes.end(), message->data.begin());
    message->header.bufferLength = static_cast<std::uint32_t>(bytes.size());
    return message;
}

TEST_F(SendLongTest, SendErrorRetryThenCancel) {
    const Bytes bytes = HandDataSet(0x030000, {2});
    midi_.sendErrors = {MidiError::kNotReady};
    prompter_.Answer(PromptButton::Retry);
    EXPECT_EQ(SendLong(link_, Message(bytes)), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Sysex Send Error (67)");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Varnock");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompter_.Prompts()[0].owner, nullptr);
    EXPECT_EQ(midi_.LongSent(), std::vector<Bytes>{bytes});

    // The list is cleared so that finding it empty afterwards proves the cancelled message never
    // reached the device. The result alone cannot show this, as it is 0 for a drop and for a send.
    midi_.ClearSent();
    midi_.sendErrors = {MidiError::kNotReady};
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_EQ(SendLong(link_, Message(bytes)), 0) << "a cancelled send is dropped silently";
    EXPECT_TRUE(midi_.LongSent().empty());
}

TEST_F(SendLongTest, WaitsWhileTheDriverPlays) {
    // Each still-playing answer costs one millisecond of waiting, so thirty of them must move the
    // fake clock by exactly 30.
    midi_.stillPlayingReleases = 30;
    const std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(SendLong(link_, Message(HandDataSet(0x030000, {2}))), 0);
    EXPECT_EQ(clock_.Milliseconds() - start, 30u);
    EXPECT_TRUE(ports_.out.unreleased.empty());
}

TEST_F(SendLongTest, GivesUpAfterASecondAndLeavesTheMessageWithTheDriver) {
    // A count of -1 never runs out, so the driver goes on answering that it is still playing until
    // the wait limit ends the send.
    midi_.stillPlayingReleases = -1;
    const std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(SendLong(link_, Message(HandDataSet(0x030000, {2}))), MidiError::kStillPlaying);
    EXPECT_EQ(clock_.Milliseconds() - start, kSendWaitLimitMs);
    // The driver may still be reading the message, so it is parked in unreleased instead of being
    // freed. Closing the output is what empties that list.
    EXPECT_EQ(ports_.out.unreleased.size(), 1u);
    CloseOutput(midi_, ports_.out);
    EXPECT_TRUE(ports_.out.unreleased.empty());
}

TEST(WirePacer, MessagesPlayForTheirWireTimeOneAfterAnother) {
    // MIDI runs at 31250 bits per second with 10 bits on the wire per byte, which is 320
    // microseconds each: 13 * 320 = 4160 and 256 * 320 = 81920.
    EXPECT_EQ(WireTimeUs(13), 4160);
    EXPECT_EQ(WireTimeUs(256), 81920);
    EXPECT_EQ(WireTimeUs(0), 0);
    FakeClock clock(100);
    WirePacer pacer(clock);
    MidiHeader a, b;
    pacer.Sent(&a, 256);
    pacer.Sent(&b, 13); // queued behind a: done at 100 + 81.92 + 4.16
    // The first message ends at 181.92 ms, so 181 is too early and 182 is enough. The second ends
    // at 186.08 ms, so 186 is too early and 187 is enough.
    clock.Advance(81);
    EXPECT_EQ(pacer.Release(&a), MidiError::kStillPlaying);
    clock.Advance(1);
    EXPECT_EQ(pacer.Release(&a), MidiError::kNoError);
    clock.Advance(4);
    EXPECT_EQ(pacer.Release(&b), MidiError::kStillPlaying);
    clock.Advance(1);
    EXPECT_EQ(pacer.Release(&b), MidiError::kNoError);

    // With pacing off, a message can be released at once, without the clock moving.
    pacer.SetEnabled(false);
    pacer.Sent(&a, 256);
    EXPECT_EQ(pacer.Release(&a), MidiError::kNoError);
}

} // namespace
} // namespace varnock::testsupport
