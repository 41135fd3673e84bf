/*
 * Runs the port, transfer and snapshot code end to end against an instrument inside the process,
 * and tests the threaded device beneath it directly. The link tests open ports, move the memory
 * through MIDI messages into a SynthMemory and compare that copy with the instrument's own.
 * Messages are handled on another thread, so the instrument is looked at only after WaitIdle. The
 * VirtualD10Device tests skip the link and post raw system exclusive bytes to check the order and
 * the timing of answers.
 */
#include "core/instrument/VirtualMidiSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "core/instrument/StateFile.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/midi/Snapshot.h"
#include "tests/core/instrument/SynthImage.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock {
namespace {

using testsupport::ExpectImageOf;
using testsupport::ScriptedPrompter;

// With timing off, answers are not held back for the cable.
VirtualMidiOptions Untimed(SynthMode mode = SynthMode::MultiTimbral) {
    VirtualMidiOptions options;
    options.instrument.mode = mode;
    options.timing.enabled = false;
    return options;
}

// The program's link on the built-in device, through the real port code.
class BuiltInDevice {
  public:
    explicit BuiltInDevice(const VirtualMidiOptions& options) : system(options, clock) {}
    // The ports are closed here in the body because the members are destroyed only afterwards, and
    // closing needs the system still alive.
    ~BuiltInDevice() {
        CloseInput(system, ports.in);
        CloseOutput(system, ports.out);
    }
    // Waits until the messages already sent have been handled, so that the caller sees their
    // effect. The lambda names its return type because a deduced one would be a copy of the
    // instrument instead of a reference to it.
    VirtualD10& Instrument() {
        system.Device().WaitIdle();
        return system.Device().With(
            [](VirtualD10& instrument) -> VirtualD10& { return instrument; });
    }

    // The order of these members matters: link is initialised from ports, system, clock and
    // prompter, and system from clock, so each must be declared before what takes it.
    SteadyClock clock;
    VirtualMidiSystem system;
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, system, clock, prompter};
    SynthMemory memory;
};

TEST(VirtualMidiSystem, IsOneDeviceEachWay) {
    SteadyClock clock;
    VirtualMidiSystem system(Untimed(), clock);
    std::string name = "stale";
    EXPECT_EQ(system.InputCount(), 1);
    EXPECT_EQ(system.OutputCount(), 1);
    EXPECT_EQ(system.InputName(0, name), 0);
    EXPECT_EQ(name, "Virtual D-10");
    EXPECT_EQ(system.OutputName(0, name), 0);
    EXPECT_EQ(name, "Virtual D-10");
    // An index past the single device also empties the name, so the caller is not left with the
    // one it had.
    EXPECT_EQ(system.InputName(1, name), MidiError::kBadDeviceId);
    EXPECT_EQ(name, "");

    struct : MidiReceiver {
        void Received(std::span<const std::uint8_t>) override {}
    } ignore;
    EXPECT_EQ(system.OpenInput(1, ignore).code, MidiError::kBadDeviceId);
    OpenedPort<MidiInput> in = system.OpenInput(0, ignore);
    ASSERT_TRUE(in.port);
    EXPECT_EQ(system.OpenInput(0, ignore).code, MidiError::kAllocated);
    OpenedPort<MidiOutput> out = system.OpenOutput(0);
    ASSERT_TRUE(out.port);
    EXPECT_EQ(system.OpenOutput(0).code, MidiError::kAllocated);
    EXPECT_EQ(out.port->Send({}), MidiError::kInvalidParam);
    EXPECT_FALSE(out.port->Paced()) << "untimed";
    // Destroying the port object is what frees the device. Until then a second open gets
    // kAllocated, for input and output separately.
    in.port.reset();
    EXPECT_TRUE(system.OpenInput(0, ignore).port) << "open again once closed";
    out.port.reset();
    EXPECT_TRUE(system.OpenOutput(0).port);
}

TEST(VirtualMidiSystem, FullReadGivesTheInstrumentsImage) {
    for (SynthMode mode : {SynthMode::MultiTimbral, SynthMode::Performance}) {
        SCOPED_TRACE(static_cast<int>(mode));
        BuiltInDevice device(Untimed(mode));
        ASSERT_EQ(OpenMidiPorts(device.link), 0);
        EXPECT_EQ(ReadSynthMemory(device.link, device.memory, kReadAll, kAllTones),
                  TransferStatus::Done);
        EXPECT_TRUE(device.prompter.Prompts().empty());
        EXPECT_TRUE(device.link.patchAreaPresent);
        ExpectImageOf(device.Instrument(), device.memory);
    }
}

TEST(VirtualMidiSystem, ModeTestSeesTheInstrumentsMode) {
    struct Case {
        SynthMode instrument;
        TransferStatus result;
    };
    for (const Case c : {Case{SynthMode::MultiTimbral, TransferStatus::Done},
                         Case{SynthMode::Performance, TransferStatus::Aborted}}) {
        SCOPED_TRACE(static_cast<int>(c.instrument));
        BuiltInDevice device(Untimed(c.instrument));
        ASSERT_EQ(OpenMidiPorts(device.link), 0);
        ASSERT_EQ(ReadSynthMemory(device.link, device.memory, kReadAll, kAllTones),
                  TransferStatus::Done);
        // The mode check must leave this byte as it found it, also when it aborts. The value comes
        // from the full read just done, so it is what the instrument held beforehand.
        const std::uint8_t testByte = device.memory.partTimbres[0].bytes[0];
        EXPECT_EQ(
            EnsureSynthMode(device.link, device.memory, SynthMode::MultiTimbral, false).status,
            c.result);
        EXPECT_EQ(device.Instrument().Memory().PartTimbre(0)[0], testByte) << "restored";
    }
}

TEST(VirtualMidiSystem, ProgramChangeFromTheLinkLoadsThePatch) {
    BuiltInDevice device(Untimed(SynthMode::Performance));
    ASSERT_EQ(OpenMidiPorts(device.link), 0);
    // A short message is packed with its status in the low byte: 0xC0 | 70 << 8 is 0x46C0, the
    // bytes C0 46. Program 70 selects patch slot 70, with no offset of one.
    ASSERT_EQ(SendShort(device.link, 0xC0 | 70 << 8), 0);
    ASSERT_EQ(ReadSynthMemory(device.link, device.memory, kReadPerformance, kAllTones),
              TransferStatus::Done);
    const auto patch = device.Instrument().Memory().PatchSlot(70);
    EXPECT_TRUE(std::equal(patch.begin(), patch.end(), device.memory.patchTemp.begin()));
}

TEST(VirtualMidiSystem, ExchangeTwiceRestoresTheInstrument) {
    BuiltInDevice device(Untimed(SynthMode::Performance));
    ASSERT_EQ(OpenMidiPorts(device.link), 0);
    ASSERT_EQ(ReadSynthMemory(device.link, device.memory, kReadAll, kAllTones),
              TransferStatus::Done);
    // The snapshot starts with the memory as read, whose patch name begins with 'W'. The edit to
    // 'Q' then goes both to device.memory and to the instrument, so the first exchange puts 'W' in
    // the instrument and keeps 'Q', and the second swaps them back.
    PerformanceSnapshot snapshot(device.link, device.memory);
    device.memory.patchTemp[kPatchName] = 'Q';
    SendData(device.link, kPatchTempStart + kPatchName, &device.memory.patchTemp[kPatchName], 1);
    snapshot.Exchange();
    EXPECT_EQ(device.Instrument().Memory().Bytes(InstrumentArea::PatchTemp)[kPatchName], 'W');
    snapshot.Exchange();
    EXPECT_EQ(device.Instrument().Memory().Bytes(InstrumentArea::PatchTemp)[kPatchName], 'Q');
    ExpectImageOf(device.Instrument(), device.memory);
}

TEST(VirtualMidiSystem, WithoutPatchAreaTheProbeClearsTheFlag) {
    VirtualMidiOptions options = Untimed();
    options.instrument.patchAreaPresent = false;
    BuiltInDevice device(options);
    ASSERT_EQ(OpenMidiPorts(device.link), 0);
    EXPECT_EQ(ReadSynthMemory(device.link, device.memory, kReadAll, kAllTones),
              TransferStatus::Done);
    // A missing patch area is a normal case: the read still ends as Done and asks the user
    // nothing, and the flag on the link reports it.
    EXPECT_FALSE(device.link.patchAreaPresent);
    EXPECT_TRUE(device.prompter.Prompts().empty());
    ExpectImageOf(device.Instrument(), device.memory);
}

TEST(VirtualMidiSystem, MemoryPersistsBetweenRuns) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vd10-persist-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    VirtualMidiOptions options = Untimed();
    options.statePath = (dir / "virtual-d10.syx").string();
    {
        BuiltInDevice first(options);
        ASSERT_EQ(OpenMidiPorts(first.link), 0);
        SendByte(first.link, 0x100000, 70);
        SendByte(first.link, ToneTempAddress(5, 0), 'V');
        // This write stores part 5's temporary tone in internal slot 40, so the name's first
        // letter has to be sent before it; the second run finds the 'V' in both places. The
        // temporary array lives until the end of the statement.
        SendData(first.link, 0x40000A, std::array<std::uint8_t, 2>{40, 0}.data(), 2);
    }
    ASSERT_TRUE(std::filesystem::exists(options.statePath));
    {
        BuiltInDevice second(options);
        ASSERT_EQ(OpenMidiPorts(second.link), 0);
        ASSERT_EQ(ReadSynthMemory(second.link, second.memory, kReadAll, kAllTones),
                  TransferStatus::Done);
        EXPECT_EQ(second.memory.systemArea[0], 70);
        EXPECT_EQ(second.memory.toneTemps[5][0], 'V');
        EXPECT_EQ(second.memory.toneNames[kInternalToneNameFirst + 40][0], 'V');
    }
    std::filesystem::remove_all(dir);
}

// What a user or a crash may leave where the memory is kept: the program
// starts on the factory memory, keeps the file aside and writes a new one.
TEST(VirtualMidiSystem, AnUnreadableStateFileIsKeptAside) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vd10-unreadable-" + std::to_string(::getpid()));
    const std::string garbage = "not the memory of any instrument";
    // Two things that cannot be loaded: a plain file with other text, and a folder under the
    // file's name. The entry inside the folder lets the check below see that it was moved whole.
    const std::vector<std::function<void(const std::filesystem::path&)>> makers = {
        [&](const std::filesystem::path& p) { std::ofstream(p) << garbage; },
        [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); },
    };
    const VirtualD10 factory;
    for (const auto& make : makers) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        VirtualMidiOptions options = Untimed();
        options.statePath = (dir / "virtual-d10.syx").string();
        make(options.statePath);
        {
            BuiltInDevice device(options);
            EXPECT_EQ(device.Instrument().Memory().Bytes(InstrumentArea::System)[0],
                      factory.Memory().Bytes(InstrumentArea::System)[0]);
        }
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().filename().string().starts_with("virtual-d10.syx.bad-")) {
                kept.push_back(entry.path());
            }
        }
        ASSERT_EQ(kept.size(), 1u);
        if (std::filesystem::is_directory(kept[0])) {
            EXPECT_TRUE(std::filesystem::exists(kept[0] / "inside"));
        } else {
            std::ifstream in(kept[0]);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
        }
        // A fresh instrument must be able to load what is now at the state path, which shows that
        // a valid file took the place of the bad one.
        VirtualD10 reloaded;
        EXPECT_EQ(LoadStateFile(reloaded, options.statePath), FileStatus::Read);
    }
    std::filesystem::remove_all(dir);
}

TEST(VirtualD10Device, AnswersInOrderOnItsOwnThread) {
    // masterTunes and logged are plain variables filled from the device's callbacks; the test
    // reads them only after WaitIdle.
    std::vector<std::uint8_t> masterTunes;
    std::atomic<bool> otherThread{true};
    const std::thread::id poster = std::this_thread::get_id();
    int logged = 0;
    VirtualD10Device device(
        {}, {},
        [&](std::span<const std::uint8_t> reply) {
            // Five header bytes and three address bytes come first, so index 8 is the first data
            // byte.
            masterTunes.push_back(reply[8]);
            otherThread = otherThread && std::this_thread::get_id() != poster;
        },
        [&](bool, std::span<const std::uint8_t>) { ++logged; });
    const std::vector<std::uint8_t> request = {0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00,
                                               0x00, 0x00, 0x00, 0x01, 0x6F, 0xF7};
    for (std::uint8_t tune : {10, 20, 30}) {
        // The checksum brings address plus data to a multiple of 128: for tune 10 the sum is 16 +
        // 10 = 26 and the checksum 102. The outer % 128 turns 128 into 0 when the sum is itself a
        // multiple.
        const std::uint8_t sum = static_cast<std::uint8_t>((128 - (0x10 + tune) % 128) % 128);
        device.Post({0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, tune, sum, 0xF7});
        // Asking after each write shows the order: if the writes ran ahead of the requests, the
        // replies would repeat a later tune.
        device.Post(request);
    }
    device.WaitIdle();
    EXPECT_EQ(masterTunes, (std::vector<std::uint8_t>{10, 20, 30}));
    EXPECT_TRUE(otherThread);
    EXPECT_EQ(logged, 9); // six in, three out
}

// Not a performance figure: an answer can never beat the cable.
TEST(VirtualD10Device, WireTimingNeverAnswersEarlierThanTheCable) {
    std::atomic<bool> answered{false};
    std::chrono::steady_clock::time_point at;
    const WireTiming timing{true, std::chrono::milliseconds(2)};
    VirtualD10Device device({}, timing, [&](std::span<const std::uint8_t>) {
        at = std::chrono::steady_clock::now();
        answered = true;
    });
    const auto start = std::chrono::steady_clock::now();
    // The request is 13 bytes long and asks for 0x32 = 50. The answer is 8 bytes of header and
    // address, 50 of data, a checksum and the end byte, 60 in all.
    device.Post({0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x32, 0x3E, 0xF7});
    device.WaitIdle();
    ASSERT_TRUE(answered);
    EXPECT_GE(at - start, (13 + 60) * kMidiByteTime + std::chrono::milliseconds(2));
}

TEST(VirtualD10Device, GoingAwayDoesNotWaitForTheCable) {
    std::atomic<bool> answered{false};
    const auto start = std::chrono::steady_clock::now();
    {
        const WireTiming slow{true, std::chrono::seconds(30)};
        VirtualD10Device device({}, slow, [&](std::span<const std::uint8_t>) { answered = true; });
        device.Post({0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x32, 0x3E, 0xF7});
        // The pause gives the device time to take up the request and begin its 30-second delay
        // before it is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ten seconds lies well below the delay, so passing means that destruction cut the wait short,
    // and that the answer was dropped rather than sent early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace varnock
