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

using testing::FakeClock;
using testing::FakeMidiSystem;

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
    CombinedMidiSystemTest() {
        hardware.inputNames = {"Port A", "Port B"};
        hardware.outputNames = {"Port A"};
        calls.clear();
    }

    SteadyClock steady;
    FakeClock fake;
    static VirtualMidiOptions Untimed() {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        return options;
    }

    VirtualMidiOptions options = Untimed();
    VirtualMidiSystem builtIn{options, steady};
    FakeMidiSystem hardware{fake};
    CombinedMidiSystem system{builtIn, hardware};
};

TEST_F(CombinedMidiSystemTest, ListsTheVirtualD10FirstThenTheOthers) {
    ASSERT_EQ(system.InputCount(), 3);
    ASSERT_EQ(system.OutputCount(), 2);
    const std::vector<std::string> inputs = {"Virtual D-10", "Port A", "Port B"};
    std::string name;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(system.InputName(i, name), 0);
        EXPECT_EQ(name, inputs[i]);
    }
    EXPECT_EQ(system.OutputName(1, name), 0);
    EXPECT_EQ(name, "Port A");
    for (int device : {-1, 3}) {
        name = "stale";
        EXPECT_EQ(system.InputName(device, name), MidiError::kBadDeviceId);
        EXPECT_EQ(name, "");
    }
    MidiHandle handle = kNoHandle;
    EXPECT_EQ(system.OpenOutput(handle, 2, nullptr, 0), MidiError::kBadDeviceId);
}

TEST_F(CombinedMidiSystemTest, RoutesEachHandleToItsSystem) {
    MidiHandle virtualOut = kNoHandle;
    MidiHandle hardwareOut = kNoHandle;
    ASSERT_EQ(system.OpenOutput(virtualOut, 0, nullptr, 0), 0);
    ASSERT_EQ(system.OpenOutput(hardwareOut, 1, nullptr, 0), 0);
    EXPECT_NE(virtualOut, hardwareOut);
    EXPECT_TRUE(hardware.outputOpen());
    EXPECT_EQ(system.SendShort(hardwareOut, 0x45C0), 0);
    EXPECT_EQ(hardware.shortSent(), (std::vector<std::uint32_t>{0x45C0}));
    EXPECT_EQ(system.SendShort(virtualOut, 0x46C0), 0);
    EXPECT_EQ(hardware.shortSent().size(), 1u);

    EXPECT_EQ(system.CloseOutput(hardwareOut), 0);
    EXPECT_FALSE(hardware.outputOpen());
    EXPECT_EQ(system.SendShort(hardwareOut, 0x45C0), MidiError::kInvalidHandle);
    EXPECT_EQ(system.CloseInput(virtualOut), MidiError::kInvalidHandle) << "an output handle";
    EXPECT_EQ(system.CloseOutput(virtualOut), 0);
}

TEST_F(CombinedMidiSystemTest, CallbacksSeeTheCombinedHandle) {
    MidiHandle in = kNoHandle;
    ASSERT_EQ(system.OpenInput(in, 2, &Record, 77), 0);
    InputBuffer buffer;
    buffer.header.data = buffer.data.data();
    buffer.header.bufferLength = kInputBufferSize;
    ASSERT_EQ(system.AddInputBuffer(in, &buffer.header), 0);
    ASSERT_EQ(system.StartInput(in), 0);
    hardware.Deliver({0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x01, 0x6F, 0xF7});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, in);
    EXPECT_EQ(calls[0].message, kMimLongData);
    EXPECT_EQ(calls[0].instance, 77u);
    EXPECT_EQ(system.ResetInput(in), 0);
    EXPECT_EQ(system.CloseInput(in), 0);
}

TEST_F(CombinedMidiSystemTest, ProgramReadsTheBuiltInDeviceThroughIt) {
    testing::ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link;
    link.system = &system;
    link.prompter = &prompter;
    link.clock = &steady;
    SynthMemory memory;
    ASSERT_EQ(OpenMidiPorts(link, ports), 0);
    EXPECT_EQ(ReadSynthMemory(link, memory, kReadAll, kAllTones), kTransferDone);
    CloseInput(system, ports.in);
    CloseOutput(system, ports.out);
    builtIn.Device().WaitIdle();
    testing::ExpectImageOf(builtIn.Device().With([](VirtualD10& i) -> VirtualD10& { return i; }),
                           memory);
}

} // namespace
} // namespace varnock
