// varnock-vd10 behind a VirMIDI port, as a D-10 behind a USB interface, and
// varnock-lib on the ALSA sequencer port in front of it: what a user of the
// command-line programs meets. Runs inside tools/alsa-vm.sh's machine.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "core/instrument/VirtualD10.h"
#include "core/library/LibraryList.h"
#include "tests/alsa/KernelMidi.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/ScratchFolder.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

constexpr int kReadyTimeoutMs = 20000;
constexpr int kRunTimeoutMs = 180000;
// Everything the instrument keeps and works on: the 201 blocks of a whole dump.
constexpr const char* kAllAreas =
    "TONE TEMP AREA,TONE MEMORY i01-i32,TONE MEMORY i33-i64,TIMBRE TEMP AREA,"
    "TIMBRE MEMORY bank A,TIMBRE MEMORY bank B,SYSTEM,PATCH TEMP AREA,"
    "PATCH MEMORY bank A,PATCH MEMORY bank B";
const std::string kJackD10 = "alsa-vd10-" + std::to_string(getpid());

struct Finished {
    int status;
    std::string out;
    std::string err;
};

// The end of a program's errors: its progress bar would bury the reason.
std::string Tail(const std::string& text) {
    return text.size() > 400 ? "..." + text.substr(text.size() - 400) : text;
}

// The last line of a MIDI command's errors ("saved 218 blocks").
std::string LastLine(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    return lines.empty() ? "" : lines.back();
}

// "C:P name" of every port aconnect lists, its padding trimmed; the system
// client 0 left out, as no MIDI program lists its timer and announcements.
std::set<std::string> AconnectPorts(const std::string& listing) {
    std::set<std::string> ports;
    std::string client;
    for (const std::string& line : Lines(listing)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "client") {
            words >> client;
            client.pop_back(); // "14:"
            continue;
        }
        const auto open = line.find('\'');
        const auto close = line.rfind('\'');
        if (client == "0" || open == std::string::npos || close <= open) {
            continue;
        }
        std::string name = line.substr(open + 1, close - open - 1);
        name.erase(name.find_last_not_of(' ') + 1);
        ports.insert(client + ":" + first + " " + name);
    }
    return ports;
}

// The names varnock-lib ports gives devices of kind ("in  3: NAME").
std::set<std::string> ListedNames(const std::string& listing, const std::string& kind) {
    std::set<std::string> names;
    for (const std::string& line : Lines(listing)) {
        if (line.starts_with(kind + " ")) {
            names.insert(line.substr(line.find(": ") + 2));
        }
    }
    return names;
}

class AlsaPrograms : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(folder_.Path()); }
    Finished Run(const std::string& program, std::vector<std::string> args) {
        const fs::path log = folder_.Path() / "stderr.log";
        ChildProcess child(program, std::move(args), log);
        const int status = child.Wait(kRunTimeoutMs);
        return {status, child.Output(), ReadAll(log)};
    }
    Finished Lib(std::vector<std::string> args) { return Run(VARNOCK_LIB, std::move(args)); }
    // varnock-vd10 with args, once it says it is ready.
    std::unique_ptr<ChildProcess> StartD10(std::vector<std::string> args) {
        auto d10 = std::make_unique<ChildProcess>(VARNOCK_VD10, std::move(args),
                                                  folder_.Path() / "vd10.log");
        EXPECT_TRUE(d10->WaitFor("ready", kReadyTimeoutMs)) << ReadAll(folder_.Path() / "vd10.log");
        return d10;
    }
    // varnock-lib's numbers of the input and output devices named name.
    std::pair<std::string, std::string> Devices(const std::string& name, const std::string& in,
                                                const std::string& out) {
        const Finished ports = Lib({"ports"});
        const std::string inDevice = ListedDevice(ports.out, "in", name, in);
        const std::string outDevice = ListedDevice(ports.out, "out", name, out);
        EXPECT_FALSE(inDevice.empty()) << ports.out;
        EXPECT_FALSE(outDevice.empty()) << ports.out;
        return {inDevice, outDevice};
    }
    Bytes DumpSystem(const std::pair<std::string, std::string>& devices) {
        const std::string path = (folder_.Path() / "system.syx").string();
        const Finished dump = Lib(
            {"dump", path, "--in", devices.first, "--out", devices.second, "--areas", "SYSTEM"});
        EXPECT_EQ(dump.status, 0) << Tail(dump.err);
        LoadedLibrary loaded;
        EXPECT_EQ(ReadSyx(loaded, ReadWholeFile(path)), FileStatus::Read);
        return loaded.library.size() == 1 ? EntryData(loaded.library[0]) : Bytes{};
    }

    ScratchFolder folder_{"varnock-alsa"};
};

// The lists hold every port the sequencer's own tool shows, by the same
// numbers and names: readable ports as inputs, writable ones as outputs.
TEST_F(AlsaPrograms, PortsAreNamedAsAconnectNamesThem) {
    const auto d10 = StartD10({"--api", "alsa"});
    const Finished ports = Lib({"ports"});
    ASSERT_EQ(ports.status, 0) << ports.err;
    const Finished readable = Run("/usr/bin/aconnect", {"-i"});
    const Finished writable = Run("/usr/bin/aconnect", {"-o"});
    ASSERT_EQ(readable.status, 0) << readable.err;
    EXPECT_EQ(ListedNames(ports.out, "in"), AconnectPorts(readable.out)) << ports.out;
    EXPECT_EQ(ListedNames(ports.out, "out"), AconnectPorts(writable.out)) << ports.out;
    EXPECT_EQ(ListedDevice(ports.out, "in", ":0 VirMIDI 0-0").empty(), false) << ports.out;
    EXPECT_EQ(ListedDevice(ports.out, "in", ":0 Virtual D-10").empty(), false) << ports.out;
}

// The instrument behind a VirMIDI port answers a whole dump with the very
// bytes it gives over JACK; over ALSA at the cable's pace, the way a user's
// D-10 is read.
TEST_F(AlsaPrograms, AWholeDumpBehindVirMidiIsTheDumpOverJack) {
    const auto d10 = StartD10({"--rawmidi", kVirMidi0Device});
    const auto alsa = Devices(kVirMidi0Port, "", "");
    const std::string overAlsa = (folder_.Path() / "alsa.syx").string();
    const Finished dump =
        Lib({"dump", overAlsa, "--in", alsa.first, "--out", alsa.second, "--areas", kAllAreas});
    ASSERT_EQ(dump.status, 0) << Tail(dump.err);

    ASSERT_TRUE(JackServer::Installed()) << "jackd is not installed (tools/install-deps.sh)";
    JackServer jack;
    ASSERT_TRUE(jack.Running()) << "jackd -d dummy did not start";
    const auto jackD10 = StartD10({"--api", "jack", "--port-name", kJackD10, "--no-timing"});
    const auto overJackDevices = Devices(kJackD10, "out", "in");
    const std::string overJack = (folder_.Path() / "jack.syx").string();
    setenv("VARNOCK_WIRE_TIMING", "0", 1);
    const Finished jackDump = Lib({"dump", overJack, "--in", overJackDevices.first, "--out",
                                   overJackDevices.second, "--areas", kAllAreas});
    unsetenv("VARNOCK_WIRE_TIMING");
    ASSERT_EQ(jackDump.status, 0) << Tail(jackDump.err);
    EXPECT_EQ(LastLine(dump.err), LastLine(jackDump.err));
    const Bytes alsaBytes = ReadWholeFile(overAlsa);
    EXPECT_GT(alsaBytes.size(), 20000u);
    EXPECT_TRUE(alsaBytes == ReadWholeFile(overJack)) << "the dumps differ";
}

// What a user does with the instrument through the port: load a library,
// keep a backup of everything, and put the backup back with a check.
TEST_F(AlsaPrograms, SendBackupAndRestoreWithVerifyWork) {
    const auto d10 = StartD10({"--rawmidi", kVirMidi0Device});
    const auto devices = Devices(kVirMidi0Port, "", "");
    const std::string backup = (folder_.Path() / "backup.syx").string();
    const Finished backedUp =
        Lib({"backup", backup, "--in", devices.first, "--out", devices.second});
    ASSERT_EQ(backedUp.status, 0) << Tail(backedUp.err);
    EXPECT_NE((backedUp.out + backedUp.err).find("verified"), std::string::npos)
        << backedUp.out << Tail(backedUp.err);
    const Bytes original = DumpSystem(devices);
    ASSERT_GE(original.size(), 3u);

    Bytes changed = original;
    changed[1] = 2;
    changed[2] = 7;
    const fs::path library = folder_.Path() / "system-changed.syx";
    {
        const Bytes message = DataSet(0x100000, changed);
        std::ofstream(library, std::ios::binary)
            .write(reinterpret_cast<const char*>(message.data()),
                   static_cast<std::streamsize>(message.size()));
    }
    const Finished sent =
        Lib({"send", library.string(), "--out", devices.second, "--in", devices.first});
    ASSERT_EQ(sent.status, 0) << Tail(sent.err);
    EXPECT_EQ(DumpSystem(devices), changed);

    const Finished restored =
        Lib({"restore", backup, "--in", devices.first, "--out", devices.second, "--verify"});
    ASSERT_EQ(restored.status, 0) << restored.out << Tail(restored.err);
    EXPECT_EQ(DumpSystem(devices), original);
}

// A raw MIDI device is one cable: a second program that opens it is refused.
TEST_F(AlsaPrograms, ASecondInstrumentOnTheSameDeviceIsToldItIsBusy) {
    const auto d10 = StartD10({"--rawmidi", kVirMidi0Device});
    const Finished second = Run(VARNOCK_VD10, {"--rawmidi", kVirMidi0Device});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "varnock-vd10: cannot open the MIDI ports: Device or resource busy\n");
    EXPECT_EQ(d10->Stop(SIGTERM), 0) << "it ends by itself, its reader stopped";
}

// The instrument behind a MIDI interface as the kernel shows hardware holds
// its raw device: varnock-lib cannot open the interface's port and says why.
TEST_F(AlsaPrograms, AnInterfaceHeldByAnotherProgramIsReportedBusy) {
    const auto d10 = StartD10({"--rawmidi", kSerialDevice});
    const auto devices = Devices(kSerialPort, "", "");
    const Finished monitor = Lib({"monitor", "--in", devices.first});
    EXPECT_EQ(monitor.status, 3);
    EXPECT_EQ(monitor.err,
              "varnock-lib: monitor: the MIDI input did not open: Device or resource busy\n");
    const Finished dump = Lib({"dump", (folder_.Path() / "dump.syx").string(), "--in",
                               devices.first, "--out", devices.second, "--areas", "SYSTEM"});
    EXPECT_EQ(dump.status, 3);
    EXPECT_NE(dump.err.find("Cannot open MIDI In device '"), std::string::npos) << dump.err;
    EXPECT_NE(dump.err.find(kSerialPort + "' ("), std::string::npos) << dump.err;
    EXPECT_NE(dump.err.find("): Device or resource busy"), std::string::npos) << dump.err;
}

} // namespace
} // namespace varnock::testsupport
