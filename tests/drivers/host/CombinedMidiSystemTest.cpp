/*
 * Checks that several MIDI systems joined into one behave as a single list of devices. Device
 * numbers run through the built-in instrument first, then ALSA, then JACK, and a call for a number
 * has to reach the owning system with that system's own index. Inputs and outputs are numbered
 * separately, so the same number can belong to different systems. ALSA and JACK are fakes that
 * record what they are sent, while the built-in system is the real one, with its timing switched
 * off.
 */
#include "drivers/host/CombinedMidiSystem.h"

#include <gtest/gtest.h>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "tests/core/instrument/SynthImage.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock {
namespace {

using testsupport::Bytes;
using testsupport::FakeClock;
using testsupport::FakeMidiSystem;

// Collects what an input hands over.
struct Heard : MidiReceiver {
    void Received(std::span<const std::uint8_t> message) override {
        // Copies the bytes, since a span does not own the memory it points to.
        messages.emplace_back(message.begin(), message.end());
    }
    std::vector<Bytes> messages;
};

class CombinedMidiSystemTest : public ::testing::Test {
  protected:
    CombinedMidiSystemTest() {
        // This body runs after system_ has been built, so the tests also rely on the combined
        // system asking for names when called rather than at construction.
        alsa_.inputNames = {"Port A", "Port B"};
        alsa_.outputNames = {"Port A"};
        jack_.inputNames = {"system:midi_capture_1"};
        jack_.outputNames = {"system:midi_playback_1", "system:midi_playback_2"};
    }

    static VirtualMidiOptions Untimed() {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        return options;
    }

    SteadyClock steady_;
    FakeClock fake_;
    // Members are built in the order they are declared: options_ and the clocks must stay above
    // the systems that take them, and system_ below all three systems.
    VirtualMidiOptions options_ = Untimed();
    VirtualMidiSystem builtIn_{options_, steady_};
    FakeMidiSystem alsa_{fake_};
    FakeMidiSystem jack_{fake_};
    CombinedMidiSystem system_{builtIn_, alsa_, jack_};
};

TEST_F(CombinedMidiSystemTest, ListsTheVirtualD10FirstThenEachSystemInTurn) {
    EXPECT_EQ(system_.Inputs(), (std::vector<std::string>{"Virtual D-10", "Port A", "Port B",
                                                          "system:midi_capture_1"}));
    EXPECT_EQ(system_.Outputs(),
              (std::vector<std::string>{"Virtual D-10", "Port A", "system:midi_playback_1",
                                        "system:midi_playback_2"}));
    // Starts out filled so that the check below shows the failed call clearing it.
    std::string name = "stale";
    EXPECT_EQ(system_.InputName(4, name), MidiError::kBadDeviceId);
    EXPECT_EQ(name, "");
    // There are four outputs, 0 to 3, so these are the numbers just outside each end.
    for (int device : {-1, 4}) {
        EXPECT_EQ(system_.OpenOutput(device).code, MidiError::kBadDeviceId) << device;
        EXPECT_FALSE(system_.OpenOutput(device).port) << device;
    }
}

TEST_F(CombinedMidiSystemTest, EachDeviceOpensOnItsOwnSystem) {
    OpenedPort<MidiOutput> virtualOut = system_.OpenOutput(0);
    OpenedPort<MidiOutput> alsaOut = system_.OpenOutput(1);
    // One built-in and one ALSA output come first, so 3 is JACK's second output, index 3 - 2 = 1.
    OpenedPort<MidiOutput> jackOut = system_.OpenOutput(3);
    ASSERT_TRUE(virtualOut.port && alsaOut.port && jackOut.port);
    EXPECT_TRUE(alsa_.OutputOpen());
    EXPECT_TRUE(jack_.OutputOpen());
    const Bytes change{0xC0, 0x45};
    EXPECT_EQ(jackOut.port->Send(change), MidiError::kNoError);
    // The fake packs a short message with its first byte lowest: 0xC0 + (0x45 << 8) = 0x45C0.
    EXPECT_EQ(jack_.ShortSent(), (std::vector<std::uint32_t>{0x45C0}));
    EXPECT_TRUE(alsa_.ShortSent().empty());
    // Letting go of the port closes it, and must do so on its own system alone.
    alsaOut.port.reset();
    EXPECT_FALSE(alsa_.OutputOpen());
    EXPECT_TRUE(jack_.OutputOpen());

    Heard heard;
    // Among the inputs ALSA has two, so here 3 is JACK's first, index 3 - 3 = 0.
    OpenedPort<MidiInput> in = system_.OpenInput(3, heard);
    ASSERT_TRUE(in.port);
    jack_.Deliver({0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x01, 0x6F, 0xF7});
    alsa_.Deliver({0xF0, 0x01, 0xF7}); // not open there
    EXPECT_EQ(heard.messages.size(), 1u);
}

// The reason of a failed open is that of the system the device belongs to.
TEST_F(CombinedMidiSystemTest, AnOpenFailureIsExplainedByItsOwnSystem) {
    alsa_.openFailure = "Device or resource busy";
    alsa_.inputOpenErrors = {MidiError::kAllocated};
    // Set as well, so that a reason taken from the wrong system would be noticed.
    jack_.openFailure = "no such port";
    Heard heard;
    // Input 2 is ALSA's second, Port B.
    const OpenedPort<MidiInput> failed = system_.OpenInput(2, heard);
    EXPECT_FALSE(failed.port);
    EXPECT_EQ(failed.code, MidiError::kAllocated);
    EXPECT_EQ(failed.reason, "Device or resource busy");
    // This number belongs to no system, so neither of the texts set above may appear.
    EXPECT_EQ(system_.OpenInput(-1, heard).reason, "");
}

TEST_F(CombinedMidiSystemTest, TellsWhyEachUnusableSystemIsMissing) {
    alsa_.unavailable = {"no ALSA sequencer (/dev/snd/seq missing)"};
    jack_.unavailable = {"no JACK server running"};
    EXPECT_EQ(system_.Unavailable(),
              (std::vector<std::string>{"no ALSA sequencer (/dev/snd/seq missing)",
                                        "no JACK server running"}));
}

TEST_F(CombinedMidiSystemTest, ProgramReadsTheBuiltInDeviceThroughIt) {
    testsupport::ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link(ports, system_, steady_, prompter);
    SynthMemory memory;
    ASSERT_EQ(OpenMidiPorts(link), 0);
    EXPECT_EQ(ReadSynthMemory(link, memory, kReadAll, kAllTones), TransferStatus::Done);
    CloseInput(system_, ports.in);
    CloseOutput(system_, ports.out);
    // The ports are closed and the instrument idle before its memory is compared, because the
    // comparison uses the reference after With has returned.
    builtIn_.Device().WaitIdle();
    testsupport::ExpectImageOf(
        builtIn_.Device().With([](VirtualD10& i) -> VirtualD10& { return i; }), memory);
}

} // namespace
} // namespace varnock
