/*
 * Puts the built-in virtual D-10 and a fake hardware system behind one interface and checks that
 * callers can use them as one. Device 0 is the virtual one and the hardware devices follow,
 * shifted by one. Opening a device gives a combined handle, which decides where later calls go and
 * which callbacks must carry. Record collects callbacks in the global calls, emptied by the
 * fixture before each test.
 */
#include "core/instrument/CombinedMidiSystem.h"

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

using testsupport::FakeClock;
using testsupport::FakeMidiSystem;

struct Call {
    MidiHandle handle;
    std::uint32_t message;
    std::uintptr_t instance;
};
std::vector<Call> calls;

void Record(MidiHandle handle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t,
            std::uintptr_t) {
    calls.push_back({handle, message, instance});
}

class CombinedMidiSystemTest : public ::testing::Test {
  protected:
    // The names are set after system_ has been constructed, so it has to ask the hardware for
    // counts and names when called and cannot keep them from construction.
    CombinedMidiSystemTest() {
        hardware_.inputNames = {"Port A", "Port B"};
        hardware_.outputNames = {"Port A"};
        calls.clear();
    }

    // Declaration order matters: the clocks and options come before the systems built on them, and
    // system_ comes last because it uses both systems.
    SteadyClock steady_;
    FakeClock fake_;
    static VirtualMidiOptions Untimed() {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        return options;
    }

    VirtualMidiOptions options_ = Untimed();
    VirtualMidiSystem builtIn_{options_, steady_};
    FakeMidiSystem hardware_{fake_};
    CombinedMidiSystem system_{builtIn_, hardware_};
};

TEST_F(CombinedMidiSystemTest, ListsTheVirtualD10FirstThenTheOthers) {
    ASSERT_EQ(system_.InputCount(), 3);
    ASSERT_EQ(system_.OutputCount(), 2);
    const std::vector<std::string> inputs = {"Virtual D-10", "Port A", "Port B"};
    std::string name;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(system_.InputName(i, name), 0);
        EXPECT_EQ(name, inputs[i]);
    }
    EXPECT_EQ(system_.OutputName(1, name), 0);
    EXPECT_EQ(name, "Port A");
    // Three inputs make 0 to 2 valid, so these lie just outside each end. A failed lookup has to
    // clear the name and not leave the caller's old text.
    for (int device : {-1, 3}) {
        name = "stale";
        EXPECT_EQ(system_.InputName(device, name), MidiError::kBadDeviceId);
        EXPECT_EQ(name, "");
    }
    MidiHandle handle = kNoHandle;
    EXPECT_EQ(system_.OpenOutput(handle, 2, nullptr, 0), MidiError::kBadDeviceId);
}

TEST_F(CombinedMidiSystemTest, RoutesEachHandleToItsSystem) {
    MidiHandle virtualOut = kNoHandle;
    MidiHandle hardwareOut = kNoHandle;
    ASSERT_EQ(system_.OpenOutput(virtualOut, 0, nullptr, 0), 0);
    ASSERT_EQ(system_.OpenOutput(hardwareOut, 1, nullptr, 0), 0);
    EXPECT_NE(virtualOut, hardwareOut);
    EXPECT_TRUE(hardware_.OutputOpen());
    EXPECT_EQ(system_.SendShort(hardwareOut, 0x45C0), 0);
    EXPECT_EQ(hardware_.ShortSent(), (std::vector<std::uint32_t>{0x45C0}));
    EXPECT_EQ(system_.SendShort(virtualOut, 0x46C0), 0);
    // Still one message, so the second send did not reach the hardware as well.
    EXPECT_EQ(hardware_.ShortSent().size(), 1u);

    EXPECT_EQ(system_.CloseOutput(hardwareOut), 0);
    EXPECT_FALSE(hardware_.OutputOpen());
    EXPECT_EQ(system_.SendShort(hardwareOut, 0x45C0), MidiError::kInvalidHandle);
    EXPECT_EQ(system_.CloseInput(virtualOut), MidiError::kInvalidHandle) << "an output handle";
    EXPECT_EQ(system_.CloseOutput(virtualOut), 0);
}

// The reason of a failed open is that of the system the device belongs to,
// not one left over from the other.
TEST_F(CombinedMidiSystemTest, AnOpenFailureIsExplainedByItsOwnSystem) {
    hardware_.openFailure = "Device or resource busy";
    hardware_.inputOpenErrors = {MidiError::kAllocated};
    MidiHandle handle = kNoHandle;
    EXPECT_EQ(system_.OpenInput(handle, 1, nullptr, 0), MidiError::kAllocated);
    EXPECT_EQ(system_.OpenFailure(), "Device or resource busy");
    // Device -1 belongs to neither system. The hardware's failure text is still set, so an empty
    // reason shows that it is not passed on.
    EXPECT_EQ(system_.OpenInput(handle, -1, nullptr, 0), MidiError::kBadDeviceId);
    EXPECT_EQ(system_.OpenFailure(), "");
    ASSERT_EQ(system_.OpenInput(handle, 0, nullptr, 0), 0);
    EXPECT_EQ(system_.OpenFailure(), "");
    EXPECT_EQ(system_.CloseInput(handle), 0);
}

TEST_F(CombinedMidiSystemTest, CallbacksSeeTheCombinedHandle) {
    MidiHandle in = kNoHandle;
    // Device 2 is the hardware's input 1. The callback must report the handle the caller was given
    // and pass 77 through unchanged.
    ASSERT_EQ(system_.OpenInput(in, 2, &Record, 77), 0);
    InputBuffer buffer;
    buffer.header.data = buffer.data.data();
    buffer.header.bufferLength = kInputBufferSize;
    ASSERT_EQ(system_.AddInputBuffer(in, &buffer.header), 0);
    ASSERT_EQ(system_.StartInput(in), 0);
    // One data byte for address 100000. The checksum brings address and data to a multiple of 128:
    // 0x10 + 0x01 = 17, and 128 - 17 = 111 = 0x6F.
    hardware_.Deliver({0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x01, 0x6F, 0xF7});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, in);
    EXPECT_EQ(calls[0].message, kMimLongData);
    EXPECT_EQ(calls[0].instance, 77u);
    EXPECT_EQ(system_.ResetInput(in), 0);
    EXPECT_EQ(system_.CloseInput(in), 0);
}

TEST_F(CombinedMidiSystemTest, ProgramReadsTheBuiltInDeviceThroughIt) {
    testsupport::ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link(ports, system_, steady_, prompter);
    SynthMemory memory;
    ASSERT_EQ(OpenMidiPorts(link), 0);
    EXPECT_EQ(ReadSynthMemory(link, memory, kReadAll, kAllTones), kTransferDone);
    CloseInput(system_, ports.in);
    CloseOutput(system_, ports.out);
    // The comparison uses a reference taken out of With after that call has ended, so the
    // instrument must have nothing left to process. The explicit return type keeps the lambda from
    // returning a copy.
    builtIn_.Device().WaitIdle();
    testsupport::ExpectImageOf(
        builtIn_.Device().With([](VirtualD10& i) -> VirtualD10& { return i; }), memory);
}

} // namespace
} // namespace varnock
