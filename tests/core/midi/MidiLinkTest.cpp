#include <gtest/gtest.h>

#include "core/porthub/PortHub.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/WirePacer.h"
#include "tests/core/midi/LinkFixture.h"

namespace varnock::testing {
namespace {

using MidiPortsOpen = LinkFixture;

TEST_F(MidiPortsOpen, OpensBothDevicesWithoutABox) {
    link.inDevice = 0;
    link.outDevice = 0;
    EXPECT_EQ(OpenMidiPorts(link, ports), 0);
    EXPECT_EQ(link.inPort, &ports.in);
    EXPECT_EQ(link.outPort, &ports.out);
    EXPECT_TRUE(ports.in.open);
    EXPECT_TRUE(ports.out.open);
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(MidiPortsOpen, InputFailureAsksRetryCancelAndRetryOpens) {
    midi.inputOpenErrors = {MidiError::kAllocated, MidiError::kAllocated};
    prompter.Answer({PromptButton::Retry, PromptButton::Retry});
    int owner = 0;
    EXPECT_EQ(OpenMidiPorts(link, ports, &owner), 0);
    ASSERT_EQ(prompter.prompts().size(), 2u);
    const Prompt& box = prompter.prompts()[0];
    EXPECT_EQ(box.text, "Cannot open MIDI In device 'Fake In' (4)");
    EXPECT_EQ(box.caption, "Varnock");
    EXPECT_EQ(box.icon, PromptIcon::Exclamation);
    EXPECT_EQ(box.buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(box.owner, &owner);
    EXPECT_TRUE(ports.in.open);
    EXPECT_TRUE(ports.out.open);
}

TEST_F(MidiPortsOpen, CancelOnInputNeverTriesOutput) {
    midi.inputOpenErrors = {MidiError::kAllocated};
    prompter.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link, ports), 0);
    EXPECT_EQ(midi.outputOpens(), 0);
    EXPECT_FALSE(ports.out.open);
    EXPECT_EQ(link.inPort, &ports.in);
    EXPECT_EQ(link.outPort, &ports.out);
}

TEST_F(MidiPortsOpen, CancelOnOutputFailsAndLeavesInputOpen) {
    midi.outputOpenErrors = {MidiError::kNotEnabled};
    prompter.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link, ports), 0);
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "Cannot open MIDI Out device 'Fake Out' (3)");
    EXPECT_TRUE(ports.in.open);
    EXPECT_FALSE(ports.out.open);
}

TEST_F(MidiPortsOpen, NoDevicesShowTheDriverCodeAndAnEmptyName) {
    midi.inputNames.clear();
    prompter.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(link, ports), 0);
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "Cannot open MIDI In device '' (2)");
}

TEST_F(MidiPortsOpen, OpeningAnOpenPortClosesItFirst) {
    ASSERT_EQ(OpenInput(midi, ports.in, 0), 0);
    ASSERT_EQ(OpenOutput(midi, ports.out, 0), 0);
    EXPECT_EQ(OpenInput(midi, ports.in, 0), 0);
    EXPECT_EQ(OpenOutput(midi, ports.out, 0), 0);
    EXPECT_EQ(midi.inputOpens(), 2);
    EXPECT_EQ(midi.inputCloses(), 1);
    EXPECT_EQ(midi.outputOpens(), 2);
    EXPECT_EQ(midi.outputCloses(), 1);
    EXPECT_EQ(CloseInput(midi, ports.in), 0);
    EXPECT_EQ(CloseOutput(midi, ports.out), 0);
    EXPECT_FALSE(ports.in.open);
    EXPECT_FALSE(ports.out.open);
    EXPECT_FALSE(midi.inputOpen());
    EXPECT_FALSE(midi.outputOpen());
}

using MidiInput = OpenLinkFixture;

TEST_F(MidiInput, OneBufferHoldsOneMessageUntilRecycled) {
    const Bytes first = DataSet(0x10, 0x100000, {1, 2, 3});
    const Bytes second = DataSet(0x10, 0x100000, {4, 5, 6});
    midi.Deliver(first);
    midi.Deliver(second); // no buffer: lost
    ASSERT_TRUE(ports.in.longArrived.load());
    MidiHeader* header = ports.in.bufferHeader.load();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Bytes(header->data, header->data + header->bytesRecorded), first);

    EXPECT_EQ(RecycleInput(link, header), 0);
    EXPECT_FALSE(ports.in.longArrived.load());
    midi.Deliver(second);
    ASSERT_TRUE(ports.in.longArrived.load());
    EXPECT_EQ(Bytes(header->data, header->data + header->bytesRecorded), second);
}

TEST_F(MidiInput, LongMessagesAreCutToTheBuffer) {
    Bytes huge = DataSet(0x10, 0x040000, Pattern(65536, 3));
    midi.Deliver(huge);
    MidiHeader* header = ports.in.bufferHeader.load();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->bytesRecorded, kInputBufferSize);
    EXPECT_EQ(Bytes(header->data, header->data + 256), Bytes(huge.begin(), huge.begin() + 256));
    RecycleInput(link, header);
    EXPECT_FALSE(ports.in.longArrived.load()) << "the cut-off tail must not arrive as a message";
}

TEST_F(MidiInput, ShortMessagesAreRecordedPacked) {
    midi.Deliver({0x91, 0x3C, 0x40});
    EXPECT_TRUE(ports.in.shortArrived.load());
    EXPECT_EQ(ports.in.shortMessage.load(), 0x403C91u);
    EXPECT_FALSE(ports.in.longArrived.load());
}

TEST(PortHub, CallbacksWriteOnlyTheirFields) {
    MidiInPort port;
    MidiHeader header;
    MIDIINCALLBACK(1, kMimLongError, reinterpret_cast<std::uintptr_t>(&port), 7, 0);
    MIDIINCALLBACK(1, kMimOpen, reinterpret_cast<std::uintptr_t>(&port), 7, 0);
    EXPECT_FALSE(port.shortArrived.load());
    EXPECT_FALSE(port.longArrived.load());
    EXPECT_EQ(port.bufferHeader.load(), nullptr);

    MIDIINCALLBACK(1, kMimData, reinterpret_cast<std::uintptr_t>(&port), 0x7F40B0, 0);
    EXPECT_EQ(port.shortArrived.load(), 1);
    EXPECT_EQ(port.shortMessage.load(), 0x7F40B0u);
    EXPECT_FALSE(port.longArrived.load());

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

std::unique_ptr<OutputMessage> Message(const Bytes& bytes) {
    auto message = AllocateOutputMessage();
    std::copy(bytes.begin(), bytes.end(), message->data.begin());
    message->header.bufferLength = static_cast<std::uint32_t>(bytes.size());
    return message;
}

TEST_F(SendLongTest, SendErrorRetryThenCancel) {
    const Bytes bytes = DataSet(0x10, 0x030000, {2});
    midi.sendErrors = {MidiError::kNotReady};
    prompter.Answer(PromptButton::Retry);
    EXPECT_EQ(SendLong(link, Message(bytes)), 0);
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "Sysex Send Error (67)");
    EXPECT_EQ(prompter.prompts()[0].caption, "Varnock");
    EXPECT_EQ(prompter.prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompter.prompts()[0].owner, nullptr);
    EXPECT_EQ(midi.longSent(), std::vector<Bytes>{bytes});

    midi.ClearSent();
    midi.sendErrors = {MidiError::kNotReady};
    prompter.Answer(PromptButton::Cancel);
    EXPECT_EQ(SendLong(link, Message(bytes)), 0) << "a cancelled send is dropped silently";
    EXPECT_TRUE(midi.longSent().empty());
}

TEST_F(SendLongTest, WaitsWhileTheDriverPlays) {
    midi.stillPlayingReleases = 30;
    const std::uint32_t start = clock.Milliseconds();
    EXPECT_EQ(SendLong(link, Message(DataSet(0x10, 0x030000, {2}))), 0);
    EXPECT_EQ(clock.Milliseconds() - start, 30u);
    EXPECT_TRUE(ports.out.unreleased.empty());
}

TEST_F(SendLongTest, GivesUpAfterASecondAndLeavesTheMessageWithTheDriver) {
    midi.stillPlayingReleases = -1;
    const std::uint32_t start = clock.Milliseconds();
    EXPECT_EQ(SendLong(link, Message(DataSet(0x10, 0x030000, {2}))), MidiError::kStillPlaying);
    EXPECT_EQ(clock.Milliseconds() - start, kSendWaitLimitMs);
    EXPECT_EQ(ports.out.unreleased.size(), 1u);
    CloseOutput(midi, ports.out);
    EXPECT_TRUE(ports.out.unreleased.empty());
}

TEST(WirePacer, MessagesPlayForTheirWireTimeOneAfterAnother) {
    EXPECT_EQ(WireTimeMs(13), 5u);   // 4.16 ms
    EXPECT_EQ(WireTimeMs(256), 82u); // 81.92 ms
    EXPECT_EQ(WireTimeMs(0), 0u);
    FakeClock clock(100);
    WirePacer pacer(clock);
    MidiHeader a, b;
    pacer.Sent(&a, 256);
    pacer.Sent(&b, 13); // queued behind a: done at 100 + 82 + 5
    clock.Advance(81);
    EXPECT_EQ(pacer.Release(&a), MidiError::kStillPlaying);
    clock.Advance(1);
    EXPECT_EQ(pacer.Release(&a), MidiError::kNoError);
    clock.Advance(4);
    EXPECT_EQ(pacer.Release(&b), MidiError::kStillPlaying);
    clock.Advance(1);
    EXPECT_EQ(pacer.Release(&b), MidiError::kNoError);

    pacer.SetEnabled(false);
    pacer.Sent(&a, 256);
    EXPECT_EQ(pacer.Release(&a), MidiError::kNoError);
}

} // namespace
} // namespace varnock::testing
