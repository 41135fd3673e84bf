// The program's ALSA sequencer driver (RtMidi) in front of a VirMIDI port,
// with a peer on the port's raw MIDI side where an instrument's cable would
// be: the sequencer between splits exclusive messages into events of its
// own. Runs inside tools/alsa-vm.sh's machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "drivers/rawmidi/RawMidiDevice.h"
#include "drivers/rtmidi/RtMidiSystem.h"
#include "tests/alsa/KernelMidi.h"
#include "tests/support/DataSets.h"
#include "tests/support/FindDevice.h"
#include "tests/support/HostileInstrument.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SystemLinkFixture.h"

namespace varnock::testsupport {
namespace {

constexpr int kPeerPort = 1;
constexpr const char* kVirMidiDriver = "/sys/bus/platform/drivers/snd_virmidi/";
constexpr const char* kVirMidiCard = "snd_virmidi.0";

// The instrument's side of the cable: every byte it hears is kept, and each
// whole exclusive message is answered as HostileAnswer would.
class RawPeer {
  public:
    RawPeer() {
        std::string error;
        device_ = RawMidiDevice::Open(
            VirMidiDevice(kPeerPort),
            [this](const std::uint8_t* bytes, std::size_t length) { Heard(bytes, length); }, error);
        EXPECT_TRUE(device_) << error;
    }
    // Every byte heard once at least count have arrived, or what came by then.
    Bytes WaitHeard(std::size_t count) {
        std::unique_lock lock(mutex_);
        grew_.wait_for(lock, std::chrono::seconds(5), [&] { return heard_.size() >= count; });
        return std::exchange(heard_, {});
    }

  private:
    void Heard(const std::uint8_t* bytes, std::size_t length) {
        Bytes whole;
        {
            std::lock_guard lock(mutex_);
            heard_.insert(heard_.end(), bytes, bytes + length);
            message_.insert(message_.end(), bytes, bytes + length);
            const auto end = std::find(message_.begin(), message_.end(), 0xF7);
            if (end == message_.end()) {
                return;
            }
            whole.assign(message_.begin(), end + 1);
            message_.erase(message_.begin(), end + 1);
        }
        grew_.notify_all();
        if (const std::optional<Bytes> answer = HostileAnswer(whole)) {
            device_->Send(*answer);
        }
    }

    std::mutex mutex_;
    std::condition_variable grew_;
    Bytes heard_;
    Bytes message_; // the exclusive message being heard
    std::unique_ptr<RawMidiDevice> device_;
};

// A device of the sequencer port, whose name ends in the port's.
int PortDevice(MidiSystem& system, bool input, const std::string& port = VirMidiPort(kPeerPort)) {
    return FindDevice(system, input,
                      [&](const std::string& name) { return name.ends_with(" " + port); });
}

// The card's driver let go of it and take it again, as when a USB interface
// is pulled out and plugged back in: its ports go with every subscription.
bool Rebind(const char* what) {
    std::ofstream(std::string(kVirMidiDriver) + what) << kVirMidiCard << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return std::filesystem::exists(VirMidiDevice(kPeerPort)) == (std::string(what) == "bind");
}

class AlsaMidi : public SystemLinkFixture<RtMidiSystem> {
  protected:
    void SetUp() override {
        peer_ = std::make_unique<RawPeer>();
        ASSERT_NO_FATAL_FAILURE(
            OpenLink(std::make_unique<RtMidiSystem>("varnock-alsa-test"),
                     [](MidiSystem& system, bool input) { return PortDevice(system, input); }));
    }
    bool WaitForWaiting() {
        return WaitFor([&] { return ports_.in.Waiting() != 0; });
    }
    RequestStatus Request(SynthAddress address, Bytes& into) {
        return RequestData(*link_, address, static_cast<int>(into.size()), into.data(),
                           TimeoutBox::None, false);
    }

    std::unique_ptr<RawPeer> peer_;
};

// Out to the cable whole, whatever the size, and back in whole up to the
// input buffer, past it cut to the buffer as over JACK: a 1-byte DT1, the
// size of a request, a system area, the tone blocks of a load and a dump,
// a body as long as the library reader keeps, and more.
TEST_F(AlsaMidi, ExclusiveMessagesOfEverySizeArriveWholeThroughTheSequencer) {
    for (const int size : {12, 13, 60, 128, 255, 256, 257, 384, 1000}) {
        SCOPED_TRACE(size);
        Bytes message = HandDataSet(0x040000, AnswerData(size - 10));
        ASSERT_EQ(message.size(), static_cast<std::size_t>(size));
        ASSERT_EQ(ports_.out.device->Send(message), 0);
        EXPECT_EQ(peer_->WaitHeard(message.size()), message) << "on the cable";

        const Bytes echo = Next(); // the peer echoes what it heard
        const std::size_t kept = std::min<std::size_t>(message.size(), kInputBufferSize);
        EXPECT_EQ(echo,
                  Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(kept)));
    }
}

// What comes from the cable is checked like any reply: a short or corrupt
// answer is none and nothing of it is stored, noise around an answer is
// passed over, a data set nobody asked for is not taken for the answer.
TEST_F(AlsaMidi, AHostilePeerIsRefusedAsOverJack) {
    for (const SynthAddress address : {kShort, kCorrupt, kUnanswered}) {
        Bytes answer(20, 0xAA);
        EXPECT_EQ(Request(address, answer), RequestStatus::Cancelled) << std::hex << address;
        EXPECT_EQ(answer, Bytes(20, 0xAA)) << std::hex << address;
    }
    Bytes noisy(20);
    EXPECT_EQ(Request(kNoisy, noisy), RequestStatus::Done);
    EXPECT_EQ(noisy, AnswerData(20));

    // An unasked data set waits on the input when the request goes out.
    const Bytes unasked = HandDataSet(0x080000, AnswerData(30));
    ASSERT_EQ(ports_.out.device->Send(unasked), 0);
    ASSERT_TRUE(WaitForWaiting());
    Bytes system(50);
    EXPECT_EQ(Request(0x100000, system), RequestStatus::Done);
    EXPECT_EQ(system, AnswerData(50));
    EXPECT_TRUE(prompter_.Prompts().empty());
}

// The interface pulled out during a session and plugged back in. The module
// itself cannot go while a port of it is in use; the card's driver letting
// go is what an unplugged cable does. Requests meanwhile get no answer and
// opening the port gives the open box with the sequencer's reason; once it
// is back, the same name opens again. Reopening by itself is not here yet.
TEST_F(AlsaMidi, APortThatGoesAwayAndComesBack) {
    EXPECT_NE(Modprobe("snd-virmidi", true), "") << "removed while in use";
    Bytes system(50);
    ASSERT_EQ(Request(0x100000, system), RequestStatus::Done);

    peer_.reset();
    ASSERT_TRUE(Rebind("unbind"));
    // A send is lost without an error: the sequencer drops an event that has
    // no subscriber left, as JACK drops one on a port without connections.
    const std::uint8_t reverb = 3;
    EXPECT_EQ(SendData(*link_, 0x100001, &reverb, 1), 0);
    Bytes lost(50, 0xAA);
    EXPECT_EQ(Request(0x100000, lost), RequestStatus::Cancelled);
    EXPECT_EQ(lost, Bytes(50, 0xAA));
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(*link_), 0);

    ASSERT_TRUE(Rebind("bind"));
    peer_ = std::make_unique<RawPeer>();
    ASSERT_EQ(OpenMidiPorts(*link_), 0);
    Bytes again(50);
    EXPECT_EQ(Request(0x100000, again), RequestStatus::Done);
    EXPECT_EQ(again, AnswerData(50));

    std::string name;
    system_->InputName(link_->inDevice, name);
    const std::vector<Prompt>& boxes = prompter_.Prompts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot open MIDI In device '" + name + "' (2)");
    EXPECT_EQ(boxes[0].detail, "No such ALSA sequencer port");
}

// A MIDI interface as the kernel shows hardware (the machine's serial one,
// a USB one on most desks): while another program holds its raw device,
// neither of its sequencer port's directions opens, and the open box says
// it is busy, not the sequencer's "Resource temporarily unavailable".
TEST_F(AlsaMidi, AnInterfaceHeldByAnotherProgramGivesTheOpenBoxSayingItIsBusy) {
    std::string error;
    auto holder = RawMidiDevice::Open(
        kSerialDevice, [](const std::uint8_t*, std::size_t) {}, error);
    ASSERT_TRUE(holder) << error;
    CloseInput(*system_, ports_.in);
    CloseOutput(*system_, ports_.out);
    system_->Refresh();
    const int in = PortDevice(*system_, true, kSerialPort);
    const int out = PortDevice(*system_, false, kSerialPort);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    std::string inName;
    std::string outName;
    system_->InputName(in, inName);
    system_->OutputName(out, outName);
    EXPECT_TRUE(inName.ends_with(":0 Serial MIDI 1")) << inName;

    const std::uint16_t peerIn = link_->inDevice;
    link_->inDevice = static_cast<std::uint16_t>(in);
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(*link_), 0);
    link_->inDevice = peerIn;
    link_->outDevice = static_cast<std::uint16_t>(out);
    prompter_.Answer(PromptButton::Cancel);
    EXPECT_NE(OpenMidiPorts(*link_), 0);
    const std::vector<Prompt>& boxes = prompter_.Prompts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.starts_with("Cannot open MIDI In device '" + inName + "' ("))
        << boxes[0].text;
    EXPECT_EQ(boxes[0].detail, "Device or resource busy");
    EXPECT_TRUE(boxes[1].text.starts_with("Cannot open MIDI Out device '" + outName + "' ("))
        << boxes[1].text;
    EXPECT_EQ(boxes[1].detail, "Device or resource busy");

    holder.reset();
    link_->inDevice = static_cast<std::uint16_t>(in);
    EXPECT_EQ(OpenMidiPorts(*link_), 0) << "free again";
}

} // namespace
} // namespace varnock::testsupport
