/*
 * Drives JackMidiSystem against a private jackd, with a small instrument answering on a second
 * client. The fixture starts the server, then the peer, then opens the link on the peer's ports;
 * the tests send requests or raw messages and look at the replies, the prompts, or what a second
 * input heard. Callbacks come on other threads, so whatever they fill is kept behind a mutex and
 * polled for with WaitFor. The last case stands apart: it builds a HostMidiSystem with no server
 * to reach and checks that it is quick, quiet and able to say why.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/OutputQueue.h"
#include "core/midi/RequestData.h"
#include "drivers/host/HostMidiSystem.h"
#include "drivers/jack/JackMidiSystem.h"
#include "tests/support/DataSets.h"
#include "tests/support/HostileInstrument.h"
#include "tests/support/JackPeer.h"
#include "tests/support/JackServer.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SystemLinkFixture.h"

namespace varnock::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;
// JACK names client sockets after the client alone, across servers: names
// must differ between test processes running at the same time.
const std::string kPeerClient = "varnock-peer-" + std::to_string(getpid());
const std::string kOwnClient = "varnock-test-" + std::to_string(getpid());
// The tiny instrument on the peer's client.
void Answer(const Bytes& m, JackPeer& peer) {
    // An empty optional means the instrument keeps silent, so the requester gets no reply to this
    // message.
    if (const std::optional<Bytes> answer = HostileAnswer(m)) {
        peer.Send(*answer);
    }
}

// Goes into the text of failed expectations, to show which ports were listed when the peer's was
// not found.
std::string Listing(MidiSystem& system) {
    std::string text = "inputs:";
    for (int i = 0; i < system.InputCount(); ++i) {
        std::string name;
        system.InputName(i, name);
        text += " " + name;
    }
    text += " outputs:";
    for (int i = 0; i < system.OutputCount(); ++i) {
        std::string name;
        system.OutputName(i, name);
        text += " " + name;
    }
    return text;
}

// Every message an input hands over, from JACK's thread.
class Heard : public MidiReceiver {
  public:
    void Received(std::span<const std::uint8_t> message) override {
        std::lock_guard lock(mutex_);
        // A span owns nothing, so the bytes are copied for the test's thread to look up later.
        messages_.emplace_back(message.begin(), message.end());
    }
    bool Has(const Bytes& message) {
        std::lock_guard lock(mutex_);
        // Compares whole messages, so other traffic on the same port does not disturb the search,
        // and neither does the order of arrival.
        return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
    }

  private:
    std::mutex mutex_;
    std::vector<Bytes> messages_;
};

class JackMidi : public SystemLinkFixture<JackMidiSystem> {
  protected:
    void SetUp() override {
        if (!JackServer::Installed()) {
            GTEST_SKIP() << "jackd is not installed";
        }
        jack_ = std::make_unique<JackServer>(256);
        ASSERT_TRUE(jack_->Running()) << "jackd -d dummy did not start";
        // The peer must be up before OpenLink, whose callback asks it for the device numbers of
        // its ports.
        peer_ = std::make_unique<JackPeer>(kPeerClient, &Answer);
        // A fatal failure inside OpenLink only leaves OpenLink; the wrapper makes SetUp stop too,
        // and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(OpenLink(std::make_unique<JackMidiSystem>(kOwnClient),
                                         [this](MidiSystem& system, bool input) {
                                             const int device = peer_->Device(system, input);
                                             // An ASSERT cannot stand in a function that returns a
                                             // value, so a negative number is reported here and
                                             // still handed on.
                                             EXPECT_GE(device, 0) << Listing(system);
                                             return device;
                                         }));
    }
    // A second input on the peer's port, for what the link does not keep.
    std::unique_ptr<MidiInput> Listen() { return system_->OpenInput(link_->inDevice, heard_).port; }

    Heard heard_;
    std::unique_ptr<JackServer> jack_;
    // Declared after jack_ and so destroyed before it, while the peer's server is still running.
    std::unique_ptr<JackPeer> peer_;
};

TEST_F(JackMidi, RequestsAreAnsweredThroughTheRealDriver) {
    Bytes system(50);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RequestData(*link_, 0x100000, 50, system.data(), TimeoutBox::None, false),
              RequestStatus::Done);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(system, AnswerData(50));
    EXPECT_LT(took, std::chrono::milliseconds(400)) << "answered in the first try";
    std::printf("JACK round trip at 256 frames: %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());

    Bytes tone(256);
    // With the last argument true the buffer gets the whole message, not just its data: five
    // header bytes, three of address, 246 of data, a checksum and F7 make 256.
    ASSERT_EQ(RequestData(*link_, 0x040176, 246, tone.data(), TimeoutBox::None, true),
              RequestStatus::Done);
    EXPECT_EQ(tone, HandDataSet(0x040176, AnswerData(246)))
        << "a whole 256-byte message in one piece";
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(JackMidi, ShortMessagesArriveAndSysexSurvivesWhatTheWireCarries) {
    const std::unique_ptr<MidiInput> listening = Listen();
    ASSERT_TRUE(listening);
    // The bytes are packed with the status lowest: 0x403C90 goes out as 90 3C 40.
    ASSERT_EQ(SendShort(*link_, 0x403C90), 0);
    EXPECT_TRUE(WaitFor([&] { return heard_.Has({0x90, 0x3C, 0x40}); }));

    // A realtime byte inside, an unfinished message before, a long one after.
    Bytes answer(20);
    ASSERT_EQ(RequestData(*link_, kNoisy, 20, answer.data(), TimeoutBox::None, false),
              RequestStatus::Done);
    EXPECT_EQ(answer, AnswerData(20));

    // 290 data bytes and the ten around them make 300, of which the link's input hands over
    // kInputBufferSize.
    peer_->Send(HandDataSet(0x040000, AnswerData(290)));
    EXPECT_EQ(Next().size(), kInputBufferSize);
    Bytes after(50);
    EXPECT_EQ(RequestData(*link_, 0x100000, 50, after.data(), TimeoutBox::None, false),
              RequestStatus::Done)
        << "the port is still usable";
}

// An exclusive message whose end never comes must not hold back what follows.
TEST_F(JackMidi, AnUnfinishedExclusiveEventLeavesTheInputListening) {
    const std::unique_ptr<MidiInput> listening = Listen();
    ASSERT_TRUE(listening);
    // Seven bytes that open an exclusive message and never reach F7; the note sent next has to
    // come through by itself.
    peer_->Send({0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00});
    peer_->Send({0x90, 0x3C, 0x40});
    EXPECT_TRUE(WaitFor([&] { return heard_.Has({0x90, 0x3C, 0x40}); }));

    const Bytes whole = HandDataSet(kUnanswered, AnswerData(20));
    peer_->Send(whole);
    // Next must return exactly this message, so the seven bytes left over may neither come first
    // nor be joined to its front.
    EXPECT_EQ(Next(), whole);
}

TEST_F(JackMidi, ExclusiveMessagesOfAnyLengthGoOutAndComeBack) {
    Bytes huge = HandDataSet(0x040000, AnswerData(20000));
    // Handed straight to the device, 20010 bytes in one call, without a request or a queue around
    // it.
    ASSERT_EQ(ports_.out.device->Send(huge), 0);
    const Bytes echo = Next(); // the peer echoes what it heard
    // Asserted before the comparison below, which walks the length of echo and reads as many bytes
    // from huge.
    ASSERT_EQ(echo.size(), kInputBufferSize) << "cut to the input buffer";
    EXPECT_TRUE(std::equal(echo.begin(), echo.end(), huge.begin()));
    // Nothing left of the long echo may be taken for the answer to this request.
    Bytes after(50);
    EXPECT_EQ(RequestData(*link_, 0x100000, 50, after.data(), TimeoutBox::None, false),
              RequestStatus::Done);
}

// What the real driver hands over is checked like any reply: a short or
// corrupt answer is none, and nothing of it is stored.
TEST_F(JackMidi, ShortOrCorruptAnswersAreNoAnswer) {
    for (const SynthAddress address : {kShort, kCorrupt}) {
        // 0xAA has its top bit set, which no MIDI data byte has, so even one stored byte of a bad
        // answer would show.
        Bytes answer(20, 0xAA);
        EXPECT_EQ(RequestData(*link_, address, 20, answer.data(), TimeoutBox::None, false),
                  RequestStatus::Cancelled)
            << std::hex << address;
        EXPECT_EQ(answer, Bytes(20, 0xAA)) << std::hex << address;
    }
    Bytes after(50);
    EXPECT_EQ(RequestData(*link_, 0x100000, 50, after.data(), TimeoutBox::None, false),
              RequestStatus::Done);
}

// Sends are paced by the output queue in front of the device.
TEST_F(JackMidi, PacedSendsTakeTheirWireTime) {
    system_->SetPacing(true);
    // The same device is opened again below through the queue, so the fixture's own output is
    // closed first.
    CloseOutput(*system_, ports_.out);
    SteadyPaceClock pace;
    OutputQueue queue(*system_, pace);
    MidiPorts ports;
    MidiLink link(ports, queue, clock_, prompter_);
    link.outDevice = link_->outDevice;
    ASSERT_EQ(OpenMidiOutput(link), 0);
    const Bytes tone = AnswerData(246);
    const auto start = std::chrono::steady_clock::now();
    SendData(link, 0x040000, tone.data(), 246);
    // The time is taken after this wait, so what the message spends in the queue counts as well.
    WaitPlayed(link);
    const auto took = std::chrono::steady_clock::now() - start;
    CloseOutput(queue, ports.out);
    // A MIDI wire carries 31250 bits a second, ten to a byte, so 320 microseconds each. The 246
    // data bytes and the ten around them take 81.92 ms, just above this bound.
    EXPECT_GE(took, std::chrono::milliseconds(81));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

TEST_F(JackMidi, ARunningServerIsNotReportedUnavailable) {
    EXPECT_EQ(system_->Unavailable(), std::vector<std::string>{});
}

// A port whose client has closed since the list was made, and a server that
// has gone: the open box keeps its text and carries JACK's reason under it.
TEST_F(JackMidi, AVanishedPortOrServerGivesTheOpenBoxWithTheReason) {
    // OpenMidiPorts is to open both ports afresh, so the ones SetUp opened are closed first.
    CloseInput(*system_, ports_.in);
    CloseOutput(*system_, ports_.out);
    const std::string goneClient = "varnock-gone-" + std::to_string(getpid());
    auto gone = std::make_unique<JackPeer>(goneClient, [](const Bytes&, JackPeer&) {});
    // Takes the new client's ports into the list, so that Device can find their numbers.
    system_->Refresh();
    const int goneIn = gone->Device(*system_, true);
    const int goneOut = gone->Device(*system_, false);
    ASSERT_GE(goneIn, 0) << Listing(*system_);
    ASSERT_GE(goneOut, 0) << Listing(*system_);
    // No Refresh follows: the numbers taken above still name the ports of a client that is no
    // longer there.
    gone.reset();

    const std::uint16_t peerIn = link_->inDevice;
    link_->inDevice = static_cast<std::uint16_t>(goneIn);
    // Each failed open puts up one box, whose answer has to be waiting before the call; the count
    // of three below checks this.
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(*link_), 0);
    // With the input back on the live peer, the second attempt gets as far as the output and fails
    // there.
    link_->inDevice = peerIn;
    link_->outDevice = static_cast<std::uint16_t>(goneOut);
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(*link_), 0);
    // The second attempt failed only at the output, so its input is closed before the server goes.
    CloseInput(*system_, ports_.in);
    peer_.reset();
    jack_.reset();
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(*link_), 0);

    const std::vector<Prompt>& boxes = prompter_.Prompts();
    ASSERT_EQ(boxes.size(), 3u);
    // The names cross over: an input here is fed by the other client's out port, and an output
    // feeds its in port. The number in brackets is 2 for a vanished port and 6 for a missing
    // server.
    EXPECT_EQ(boxes[0].text, "Cannot open MIDI In device '" + goneClient + ":out' (2)");
    EXPECT_EQ(boxes[0].detail, "No such JACK port");
    EXPECT_EQ(boxes[1].text, "Cannot open MIDI Out device '" + goneClient + ":in' (2)");
    EXPECT_EQ(boxes[1].detail, "No such JACK port");
    EXPECT_EQ(boxes[2].text, "Cannot open MIDI In device '" + kPeerClient + ":out' (6)");
    EXPECT_EQ(boxes[2].detail, "No JACK server running");
}

// Both open ports lose their server at once; the watcher hears it once, and
// the ports still close as the program closes them on its way out.
TEST_F(JackMidi, AServerThatShutsDownIsToldOnceForAllItsPorts) {
    std::mutex mutex;
    std::vector<std::string> told;
    system_->WatchServer([&](const std::string& why) {
        std::lock_guard lock(mutex);
        told.push_back(why);
    });
    // The peer leaves while the server still runs, so the shutdown hits only the ports of the
    // system being watched.
    peer_.reset();
    jack_->Stop();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return !told.empty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a second call would come now
    // The watcher holds references to mutex and told, which end with this test, so it is taken
    // away before they do.
    system_->WatchServer({});
    EXPECT_EQ(told, std::vector<std::string>{"the JACK server has shut down"});
    CloseInput(*system_, ports_.in);
    CloseOutput(*system_, ports_.out);
}

TEST(HostMidiSystemAlone, NoServerNoSequencerNoNoise) {
    // Names a server nobody runs, and the next line keeps libjack from starting one in its place.
    setenv("JACK_DEFAULT_SERVER", "varnock-nobody-here", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    HostMidiSystem system;
    const auto took = std::chrono::steady_clock::now() - start;
    MidiInPort port;
    const int code = OpenInput(system, port, 0);
    // Both captures end before the first expectation, so that a failure's own text is neither
    // swallowed nor counted as noise.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    EXPECT_LT(took, std::chrono::milliseconds(500)) << "waited for a server";
    const std::vector<std::string> reasons = system.Unavailable();
    ASSERT_FALSE(reasons.empty());
    // JACK's reason comes last, whether or not one about the ALSA sequencer stands before it.
    EXPECT_EQ(reasons.back(), "no JACK server running");
    // Only without a sequencer are the counts and codes known; otherwise they depend on the
    // devices of the machine.
    if (!std::filesystem::exists("/dev/snd/seq")) {
        EXPECT_EQ(reasons, (std::vector<std::string>{"no ALSA sequencer (/dev/snd/seq missing)",
                                                     "no JACK server running"}));
        EXPECT_EQ(system.InputCount(), 0);
        EXPECT_EQ(system.OutputCount(), 0);
        EXPECT_EQ(code, MidiError::kBadDeviceId);
        // Starts out filled, to show that a failed InputName empties it.
        std::string name = "x";
        EXPECT_EQ(system.InputName(0, name), MidiError::kBadDeviceId);
        EXPECT_EQ(name, "");
    }
}

} // namespace
} // namespace varnock::testsupport
