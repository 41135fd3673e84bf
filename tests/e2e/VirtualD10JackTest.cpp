// varnock-vd10 as a separate process on a private JACK server, read by the
// program's real JACK backend exactly as hardware would be.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "core/history/BackedUpLoad.h"
#include "core/history/BackedUpStore.h"
#include "core/history/History.h"
#include "core/history/ReadBack.h"
#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualD10.h"
#include "core/library/LibraryList.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/midi/Snapshot.h"
#include "core/select/StoreToSynth.h"
#include "drivers/jack/JackMidiSystem.h"
#include "tests/core/instrument/SynthImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FindDevice.h"
#include "tests/support/JackServer.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SystemLinkFixture.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// JACK names client sockets after the client alone, so names differ per process.
const std::string kPortName = "vd10-e2e-" + std::to_string(getpid());
// The prefix differs from kPortName's, so the name search in OpenLink cannot pick up ports of the
// test's own client.
const std::string kOwnClient = "varnock-e2e-" + std::to_string(getpid());
// An upper limit in milliseconds, used for a child to get ready and also for whole runs of
// varnock-lib.
constexpr int kReadyTimeoutMs = 10000;

// Gives each test a JACK server and a directory for the state file and the error logs. SetUp does
// not start the instrument, because tests differ in its options and in what must exist before it.
// The usual order is StartVd10, OpenLink, the exchange under test, then StopAndLoadState to
// compare the link's view with the saved file. The directory has the same name for each test in
// the process, so what one leaves behind would reach the next.
class VirtualD10OverJack : public SystemLinkFixture<JackMidiSystem> {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / kPortName;
        fs::create_directories(dir_);
        // An empty string means the server is up; otherwise it holds the reason why it is not.
        if (const std::string why = StartJackServer(jack_); !why.empty()) {
            SKIP_OR_FAIL(why);
        }
        statePath_ = (dir_ / "vd10-state.syx").string();
    }
    void TearDown() override {
        // The order matters: the instrument goes before the server, since it takes a vanishing
        // server as a failure, and the directory goes last because the children's logs and the
        // state file lie in it.
        SystemLinkFixture::TearDown();
        vd10_.reset();
        jack_.reset();
        fs::remove_all(dir_);
    }

    // The ASSERT inside ends just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. On a second call the new process is created before the old
    // ChildProcess is destroyed, so an earlier instrument must have been stopped first or its port
    // name is still taken. The state path stays the same, which lets a later instrument meet the
    // file of an earlier one.
    void StartVd10(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--api",   "jack",    "--port-name",
                                         kPortName, "--state", statePath_};
        // Read at start, so a test that wants cable speed has to set cableTiming_ before calling
        // StartVd10.
        if (!cableTiming_) {
            args.push_back("--no-timing");
        }
        args.insert(args.end(), extra.begin(), extra.end());
        vd10_ = std::make_unique<ChildProcess>(VARNOCK_VD10, args, dir_ / "vd10.err");
        ASSERT_TRUE(vd10_->WaitFor("ready\n", kReadyTimeoutMs))
            << "varnock-vd10 did not get ready: " << ReadAll(dir_ / "vd10.err");
    }

    // varnock-lib run to its end; its output.
    std::string RunLib(std::vector<std::string> args) {
        ChildProcess run(VARNOCK_LIB, std::move(args), dir_ / "varnock-lib.err");
        // Not fatal: a failed run marks the test as failed, but its output is still returned, so
        // callers check that they got what they need before using it.
        EXPECT_EQ(run.Wait(kReadyTimeoutMs), 0) << ReadAll(dir_ / "varnock-lib.err");
        return run.Output();
    }

    // Needs a running instrument, because the ports are looked up by name at once. NameAbsentPorts
    // is the way to build a link without one.
    void OpenLink() {
        SystemLinkFixture::OpenLink(
            std::make_unique<JackMidiSystem>(kOwnClient), [](MidiSystem& system, bool input) {
                // JACK renames the second client "...-01"
                return FindDevice(system, input, [](const std::string& name) {
                    return name.starts_with(kPortName);
                });
            });
    }

    // A port pair named while it is not there yet: JACK names the first client
    // as asked.
    void NameAbsentPorts() {
        // Builds by hand what OpenLink would, as a search for the device would find nothing yet.
        // Nothing is opened here; that is left to OpenMidiPorts.
        system_ = std::make_unique<JackMidiSystem>(kOwnClient);
        link_ = std::make_unique<MidiLink>(ports_, *system_, clock_, prompter_);
        link_->inName = kPortName + ":out";
        link_->outName = kPortName + ":in";
        // Device numbers count from 0, while the prompt shows them from 1: this 1 appears there as
        // "(2)".
        link_->inDevice = 1;
        link_->outDevice = 1;
    }

    // Stops varnock-vd10 and reads back the memory it saved on the way out.
    void StopAndLoadState(VirtualD10& saved, int signal = SIGTERM) {
        // The exit has to come before the load. Reading earlier could find the file of an earlier
        // save, and a status other than 0 means the instrument did not end in the regular way.
        ASSERT_EQ(vd10_->Stop(signal), 0) << ReadAll(dir_ / "vd10.err");
        ASSERT_EQ(LoadStateFile(saved, statePath_), FileStatus::Read);
    }
    // Gives -1 when the file is missing or cannot be read, a value no stored byte can have, so a
    // caller can poll until the byte it expects turns up.
    int SavedMasterTune() {
        VirtualD10 saved;
        return LoadStateFile(saved, statePath_) == FileStatus::Read
                   ? saved.Memory().Bytes(InstrumentArea::System)[0]
                   : -1;
    }

    fs::path dir_;
    std::string statePath_;
    bool cableTiming_ = false;
    // Declared before vd10_, so it is destroyed after it: the instrument is gone before the server
    // in this way out too.
    std::unique_ptr<JackServer> jack_;
    std::unique_ptr<ChildProcess> vd10_;
    SynthMemory memory_;
};

// A taken name is not silently replaced: the second instrument tells the
// name JACK gave it. A name longer than JACK takes is refused with why.
TEST_F(VirtualD10OverJack, TheNameJackGaveIsToldAndATooLongOneRefused) {
    StartVd10({});
    // Started without --state, so the second instrument is not pointed at the first one's state
    // file.
    ChildProcess second(VARNOCK_VD10, {"--api", "jack", "--port-name", kPortName, "--no-timing"},
                        dir_ / "second.err");
    ASSERT_TRUE(second.WaitFor("ready\n", kReadyTimeoutMs)) << ReadAll(dir_ / "second.err");
    const std::string renamed = kPortName + "-01";
    EXPECT_NE(ReadAll(dir_ / "second.err")
                  .find("the name " + kPortName + " is taken; the ports are " + renamed +
                        ":in and " + renamed + ":out"),
              std::string::npos)
        << ReadAll(dir_ / "second.err");
    EXPECT_EQ(second.Stop(SIGTERM), 0);

    ChildProcess tooLong(VARNOCK_VD10, {"--api", "jack", "--port-name", std::string(400, 'n')},
                         dir_ / "long.err");
    // No signal is sent: the process has to give up by itself with status 1.
    EXPECT_EQ(tooLong.Wait(kReadyTimeoutMs), 1);
    EXPECT_NE(ReadAll(dir_ / "long.err").find("the name is longer than JACK's "), std::string::npos)
        << ReadAll(dir_ / "long.err");
}

// The instrument switched on while the open box is up: Retry lists the
// ports again and opens both by their names.
TEST_F(VirtualD10OverJack, RetryOpensAPortPairThatAppearedAfterStart) {
    NameAbsentPorts();
    // Starting the instrument from inside the prompt guarantees that the first attempt to open
    // found no ports. The check of vd10_ keeps a further prompt from starting a second instrument,
    // which would run into the taken name.
    prompter_.onShow = [this](const Prompt&) {
        if (!vd10_) {
            StartVd10({});
        }
    };
    prompter_.Answer(PromptButton::Retry);
    ASSERT_EQ(OpenMidiPorts(*link_), 0);

    // One prompt for two ports: the single Retry has to open the output as well, although the text
    // names just the input.
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text,
              "Cannot open MIDI In device '" + kPortName + ":out' (2)");
    std::string in;
    std::string out;
    // Reading the names back through the device numbers shows that the link ended up on the
    // instrument's ports and not on whatever else has those numbers.
    system_->InputName(link_->inDevice, in);
    system_->OutputName(link_->outDevice, out);
    EXPECT_EQ(in, kPortName + ":out");
    EXPECT_EQ(out, kPortName + ":in");
    EXPECT_TRUE(ports_.in.open && ports_.out.open);
}

TEST_F(VirtualD10OverJack, FullReadMatchesTheSavedState) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({"--mode", "performance", "--verbose"}));
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    EXPECT_TRUE(prompter_.Prompts().empty()) << "every request answered in time";
    EXPECT_TRUE(link_->patchAreaPresent);

    VirtualD10Options options;
    // The same mode as on the command line, so the image loaded from the file is compared under
    // the settings the instrument ran with.
    options.mode = SynthMode::Performance;
    VirtualD10 saved(options);
    ASSERT_NO_FATAL_FAILURE(StopAndLoadState(saved));
    ExpectImageOf(saved, memory_);

    const std::string log = vd10_->Output();
    // The instrument logs what it receives with "<" and what it sends with ">". This request asks
    // for 32 hex, or 50, bytes at address 10 00 00. Its checksum fills the sum of address and size
    // up to a multiple of 128: 10 + 32 is 42 hex, or 66, and 128 - 66 = 62 is the 3E before F7.
    EXPECT_NE(log.find("< F0 41 10 16 11 10 00 00 00 00 32 3E F7\n"), std::string::npos);
    EXPECT_NE(log.find("> F0 41 10 16 12 10 00 00 "), std::string::npos);
}

// The command line's monitor over JACK shows what varnock-vd10 answers a
// dump made by another client, and the dump's file decodes message for
// message with right checksums.
TEST_F(VirtualD10OverJack, TheMonitorShowsADumpThatDecodeReadsBack) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    const std::string ports = RunLib({"ports"});
    const std::string in = ListedDevice(ports, "in", kPortName);
    const std::string out = ListedDevice(ports, "out", kPortName);
    ASSERT_FALSE(in.empty() || out.empty()) << ports;
    ChildProcess monitor(VARNOCK_LIB, {"monitor", "--in", in}, dir_ / "monitor.err");
    // The monitor says nothing until its port is connected and hears something.
    const std::string probe = (dir_ / "probe.syx").string();
    // There is no sign of when the monitor is connected, so small dumps are repeated until one
    // shows up in its output. Each round waits 200 ms for it, and after 10 seconds no new round
    // begins.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        RunLib({"dump", probe, "--in", in, "--out", out, "--areas", "SYSTEM"});
    } while (!monitor.WaitFor("System", 200) && std::chrono::steady_clock::now() < deadline);
    // The loop also ends when time runs out, so the result is asked for once more, without
    // waiting.
    ASSERT_TRUE(monitor.WaitFor("System", 0)) << ReadAll(dir_ / "monitor.err");

    const std::string dump = (dir_ / "dump.syx").string();
    RunLib({"dump", dump, "--in", in, "--out", out, "--areas", "TONE MEMORY i01-i32"});
    const std::vector<std::string> decoded = Lines(RunLib({"decode", dump}));
    ASSERT_FALSE(decoded.empty());
    // Messages arrive in order, so once the last line of the dump is shown the ones before it have
    // been handled too, and the monitor can be stopped without cutting the dump short.
    ASSERT_TRUE(monitor.WaitFor("in  " + decoded.back() + "\n", kReadyTimeoutMs))
        << monitor.Output();
    EXPECT_EQ(monitor.Stop(SIGINT), 0) << ReadAll(dir_ / "monitor.err");

    const std::string file = ReadAll(dump);
    // Data bytes in an exclusive message stay below 80 hex, so F0 occurs just as the start of a
    // message, and counting it counts the messages that decode must list.
    EXPECT_EQ(decoded.size(),
              static_cast<std::size_t>(std::count(file.begin(), file.end(), '\xF0')));
    const std::string shown = monitor.Output();
    for (const std::string& line : decoded) {
        // Device 17 is id 16 as the instrument carries it in its messages, counted from 1 for
        // display.
        EXPECT_TRUE(line.starts_with("DT1 device 17: Tone memory i")) << line;
        EXPECT_TRUE(line.ends_with(", checksum OK")) << line;
        EXPECT_NE(shown.find(" in  " + line + "\n"), std::string::npos) << line;
    }
}

TEST_F(VirtualD10OverJack, ExchangeRoundTripReachesTheInstrument) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    const SynthMemory original = memory_;

    // Taken before the edits, so it holds the original. The edits below go into memory_ alone and
    // are not sent, so the instrument can learn of them just through the second Exchange.
    MultiSnapshot snapshot(*link_, memory_);
    memory_.systemArea[0] = 10;
    memory_.partTimbres[2].bytes[2] = 30;
    memory_.toneTemps[5][0] = 'E';
    const SynthMemory edited = memory_;
    snapshot.Exchange(); // the instrument gets the original back
    snapshot.Exchange(); // and then the edit
    EXPECT_EQ(memory_.systemArea, edited.systemArea);

    SynthMemory reread;
    ASSERT_EQ(ReadSynthMemory(*link_, reread, kReadAll, kAllTones), TransferStatus::Done);
    EXPECT_EQ(reread.systemArea, edited.systemArea);
    EXPECT_EQ(reread.partTimbres[2].bytes, edited.partTimbres[2].bytes);
    EXPECT_EQ(reread.toneTemps, edited.toneTemps);
    // Guards against an edit that happened to equal the old value, in which case the comparisons
    // above would prove nothing.
    EXPECT_NE(reread.systemArea, original.systemArea);

    VirtualD10 saved;
    ASSERT_NO_FATAL_FAILURE(StopAndLoadState(saved));
    ExpectImageOf(saved, reread);
}

TEST_F(VirtualD10OverJack, StoresWriteTheTemporaryAreasIntoTheSlotsTheImageSays) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    // Temporary areas unlike anything in the slots, edited as the editors do.
    std::memcpy(memory_.patchTemp.data() + kPatchName, "Over JACK Store ", kPatchNameLength);
    // Each edit is made in memory_ and sent as well. The stores copy what the instrument holds and
    // update memory_ themselves, so the two have to agree beforehand.
    SendData(*link_, kPatchTempStart + kPatchName, memory_.patchTemp.data() + kPatchName,
             kPatchNameLength);
    memory_.partTimbres[5].bytes[kTimbreToneGroup] = kGroupR;
    memory_.partTimbres[5].bytes[kTimbreToneNumber] = 33;
    SendData(*link_, TimbreTempAddress(5), memory_.partTimbres[5].bytes.data(), 2);
    // Part index 2 and not 5: a new tone reference in a timbre makes the instrument reload that
    // part's tone, which would replace a name edited there.
    std::memcpy(memory_.toneTemps[2].data(), "JACK Tone ", kToneNameLength);
    SendData(*link_, ToneTempAddress(2, 0), memory_.toneTemps[2].data(), kToneNameLength);

    EXPECT_EQ(StorePatch(*link_, memory_, 64), StoreResult::Done);
    // The temporary part comes first and the slot second, both counted from 0: part 5 goes into
    // timbre slot 9, and below part 2 into tone slot 16.
    EXPECT_EQ(StoreTimbre(*link_, memory_, 5, 9), StoreResult::Done);
    EXPECT_EQ(StoreTone(*link_, memory_, 2, 16), StoreResult::Done);

    SynthMemory reread;
    ASSERT_EQ(ReadSynthMemory(*link_, reread, kReadAll, kAllTones), TransferStatus::Done);
    EXPECT_STREQ(reread.patchSummaries[64].name.data(), "Over JACK Store ");
    EXPECT_EQ(reread.timbreMemory[9].toneGroup, kGroupR);
    EXPECT_EQ(reread.timbreMemory[9].toneNumber, 33);
    EXPECT_STREQ(reread.toneNames[kInternalToneNameFirst + 16].data(), "JACK Tone ");
    // The summaries updated by hand are what the instrument now holds.
    EXPECT_EQ(
        std::memcmp(&reread.patchSummaries, &memory_.patchSummaries, sizeof reread.patchSummaries),
        0);
    // The whole table is compared and not just slot 9, so a store that touched a neighbouring slot
    // on one side alone would show.
    EXPECT_EQ(std::memcmp(&reread.timbreMemory, &memory_.timbreMemory, sizeof reread.timbreMemory),
              0);
    EXPECT_EQ(reread.toneNames, memory_.toneNames);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

// Every writable byte of the instrument, asked for over the link.
std::vector<std::uint8_t> InstrumentBytes(const MidiLink& link) {
    // The areas are joined in the order of kInstrumentAreas, so two results can be compared
    // directly. The bytes come from the instrument and not from the program's copy, which could
    // agree with itself while the instrument differs. A range that fails marks the test as failed,
    // yet the result keeps its length.
    std::vector<std::uint8_t> all;
    for (const AreaLayout& area : kInstrumentAreas) {
        if (area.readOnly) {
            continue;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(area.size));
        EXPECT_TRUE(RequestRange(link, area.start, area.size, bytes.data())) << area.start;
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    return all;
}

LibraryEntry Entry(SynthAddress address, std::vector<std::uint8_t> data) {
    LibraryEntry entry;
    // The entry owns a copy of the bytes. Its length has 16 bits, so data must not exceed 65535
    // bytes.
    entry.address = address;
    entry.length = static_cast<std::uint16_t>(data.size());
    entry.data = std::make_unique<std::uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), entry.data.get());
    return entry;
}

// An edit, a store and a library load, undone and redone: the instrument's
// whole memory goes back and forth byte for byte.
TEST_F(VirtualD10OverJack, UndoAndRedoRestoreTheInstrumentByteForByte) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    History history(memory_, clock_);
    // Follows the full read, so the history starts from the memory the instrument really has; the
    // bytes for the later comparison are also taken before the first edit.
    history.Reset();
    const std::vector<std::uint8_t> start = InstrumentBytes(*link_);

    // Flipping a bit changes the byte whatever it held before, so there is always something to
    // undo.
    memory_.systemArea[1] = static_cast<std::uint8_t>(memory_.systemArea[1] ^ 1);
    SendByte(*link_, kSystemAreaStart + 1, memory_.systemArea[1]);
    std::memcpy(memory_.toneTemps[2].data(), "JACK Undo ", kToneNameLength);
    SendData(*link_, ToneTempAddress(2, 0), memory_.toneTemps[2].data(), kToneNameLength);
    // Part 4's tone, edited: the load's new timbre there makes the instrument
    // reload it, and undo has to bring the edit back.
    memory_.toneTemps[3][0] = 'E';
    SendByte(*link_, ToneTempAddress(3, 0), 'E');
    // Gathers the three edits above into one step. With the store and the load, which each add one
    // through the guards, that makes the three steps counted below.
    ASSERT_TRUE(history.Commit("Edit"));
    const StoreGuards guards{&history, nullptr, true};
    ASSERT_EQ(StoreWithBackup(*link_, memory_, guards, {SlotKind::Tone, 2, 20}), StoreResult::Done);
    LibraryList library;
    std::vector<std::uint8_t> tone(memory_.toneTemps[2].begin(), memory_.toneTemps[2].end());
    std::memcpy(tone.data(), "Loaded    ", kToneNameLength);
    library.Append(Entry(ToneMemoryAddress(40), tone));
    std::vector<std::uint8_t> timbre(memory_.partTimbres[3].bytes.begin(),
                                     memory_.partTimbres[3].bytes.end());
    // Adding 9 modulo 64 always gives another number and stays within 0 to 63: 60 becomes 69 % 64
    // = 5. The same number would leave the tone reference unchanged.
    timbre[kTimbreToneNumber] = static_cast<std::uint8_t>((timbre[kTimbreToneNumber] + 9) % 64);
    library.Append(Entry(TimbreTempAddress(3), timbre));
    ASSERT_EQ(LoadWithBackup(*link_, memory_, guards, {library, "JACK.SYX"}, {}), kLoadVerified);
    ASSERT_EQ(history.Steps().size(), 3u);
    const std::vector<std::uint8_t> end = InstrumentBytes(*link_);
    // Without a difference here the two comparisons below would pass even if undo and redo did
    // nothing.
    ASSERT_NE(end, start);

    // The position counts the steps in effect: 0 undoes all three, and 3 below redoes them.
    ASSERT_EQ(history.GoTo(*link_, 0), HistoryStatus::Done);
    EXPECT_EQ(InstrumentBytes(*link_), start);
    ASSERT_EQ(history.GoTo(*link_, 3), HistoryStatus::Done);
    EXPECT_EQ(InstrumentBytes(*link_), end);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(VirtualD10OverJack, EveryStopSignalSavesTheMemory) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_NO_FATAL_FAILURE(StartVd10({}));
        ASSERT_NO_FATAL_FAILURE(OpenLink());
        // Differs for each signal, with Linux numbers 45, 31 and 32. The state file stays from
        // round to round, so a save that did not happen would show the value of the round before.
        const std::uint8_t tune = static_cast<std::uint8_t>(30 + signal);
        ASSERT_EQ(SendByte(*link_, kSystemAreaStart, tune), 0);
        // Answered, so taken before the signal.
        ASSERT_EQ(RequestData(*link_, kSystemAreaStart, 1, memory_.systemArea.data(),
                              TimeoutBox::None, false),
                  RequestStatus::Done);
        VirtualD10 saved;
        ASSERT_NO_FATAL_FAILURE(StopAndLoadState(saved, signal));
        EXPECT_EQ(saved.Memory().Bytes(InstrumentArea::System)[0], tune);
        // The ports are closed while their system still exists. Destroying it then gives up the
        // client name, which OpenLink takes again in the next round.
        CloseInput(*system_, ports_.in);
        CloseOutput(*system_, ports_.out);
        system_.reset();
    }
}

TEST_F(VirtualD10OverJack, AChangeIsSavedWhileItRuns) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    ASSERT_EQ(SendByte(*link_, kSystemAreaStart, 77), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The instrument is not stopped here, so the value can get into the file just by a save while
    // it runs. A file that is missing or not readable yet counts as -1 and is tried again.
    while (SavedMasterTune() != 77 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(SavedMasterTune(), 77) << ReadAll(dir_ / "vd10.err");
}

TEST_F(VirtualD10OverJack, AnUnreadableStateFileIsKeptAndTheInstrumentStarts) {
    // The temporary stream closes at the end of this statement, so the contents are on file before
    // the instrument starts.
    std::ofstream(statePath_) << "garbage";
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    VirtualD10 saved;
    ASSERT_NO_FATAL_FAILURE(StopAndLoadState(saved));
    // Comparing encoded states covers what a state file holds in one go.
    EXPECT_EQ(EncodeState(saved), EncodeState(VirtualD10{})) << "the factory memory";
    const std::string errors = ReadAll(dir_ / "vd10.err");
    EXPECT_NE(errors.find("varnock-vd10: " + statePath_ + " could not be read"), std::string::npos)
        << errors;
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        // The bad file is expected under a new name with its contents untouched, while the regular
        // path already holds the state saved at the stop.
        if (entry.path().filename().string().starts_with("vd10-state.syx.bad-")) {
            EXPECT_EQ(ReadAll(entry.path()), "garbage");
            ++kept;
        }
    }
    EXPECT_EQ(kept, 1);
}

// Two instruments on device ids 16 and 20, each on ports of its own: find
// names both with the options that reach them, and no pairing across them.
TEST_F(VirtualD10OverJack, FindListsEachInstrumentWithItsPortsAndDeviceId) {
    ASSERT_NO_FATAL_FAILURE(StartVd10({}));
    const std::string second = "vd10-twenty-" + std::to_string(getpid());
    ChildProcess other(VARNOCK_VD10,
                       {"--api", "jack", "--port-name", second, "--device-id", "20", "--no-timing"},
                       dir_ / "other.err");
    ASSERT_TRUE(other.WaitFor("ready\n", kReadyTimeoutMs)) << ReadAll(dir_ / "other.err");
    const std::string ports = RunLib({"ports"});
    const auto line = [&](const std::string& client, const std::string& id) {
        const std::string out = ListedDevice(ports, "out", client);
        const std::string in = ListedDevice(ports, "in", client);
        EXPECT_FALSE(out.empty() || in.empty()) << ports;
        // Out and in are seen from the computer: its output leads to the instrument's ":in" port,
        // and its input comes from ":out". The channel is the id counted from 1, so id 20 reads as
        // 21.
        return "found --out " + out + " --in " + in + " --device " + id + ": " + client + ":in, " +
               client + ":out (Sys Ex Channel " + std::to_string(std::stoi(id) + 1) + ")";
    };
    const std::vector<std::string> found = Lines(RunLib({"find"}));
    // Comparing the full list also rules out extra lines, such as one pairing the output of one
    // instrument with the input of the other.
    EXPECT_EQ(found, (std::vector<std::string>{line(kPortName, "16"), line(second, "20")}))
        << ports;
}

// The user quits the JACK server in the middle of a backup: the instrument
// saves and ends as a failure, and the command fails with why instead of
// crashing as it lets go of its ports.
TEST_F(VirtualD10OverJack, AServerThatShutsDownEndsTheInstrumentAndTheCommandAsFailures) {
    // At cable speed the backup takes long enough to be still under way when the server stops.
    cableTiming_ = true;
    ASSERT_NO_FATAL_FAILURE(StartVd10({"--verbose"}));
    const std::string ports = RunLib({"ports"});
    const std::string in = ListedDevice(ports, "in", kPortName);
    const std::string out = ListedDevice(ports, "out", kPortName);
    ASSERT_FALSE(in.empty() || out.empty()) << ports;
    const fs::path file = dir_ / "backup.syx";
    ChildProcess backup(VARNOCK_LIB, {"backup", file.string(), "--in", in, "--out", out},
                        dir_ / "backup.err");
    // The log shows "< F0" once the first request has reached the instrument, which needs
    // --verbose. Stopping the server earlier would test a failed start instead of a broken
    // transfer.
    ASSERT_TRUE(vd10_->WaitFor("< F0", kReadyTimeoutMs)) << "the backup never began";
    jack_->Stop();

    EXPECT_EQ(vd10_->Wait(kReadyTimeoutMs), 3) << ReadAll(dir_ / "vd10.err");
    EXPECT_NE(ReadAll(dir_ / "vd10.err").find("the JACK server has shut down"), std::string::npos)
        << ReadAll(dir_ / "vd10.err");
    EXPECT_EQ(backup.Wait(30000), 3) << "a crash reads -1: " << ReadAll(dir_ / "backup.err");
    EXPECT_NE(ReadAll(dir_ / "backup.err").find("the JACK server has gone"), std::string::npos)
        << ReadAll(dir_ / "backup.err");
    // A backup that broke off must not leave a file that could be mistaken for a complete one.
    EXPECT_FALSE(fs::exists(file));
}

// Notes far faster than a cable carries them: the instrument still answers
// in time, logs what it dropped, and ends at once on SIGTERM with its
// memory saved.
TEST_F(VirtualD10OverJack, AFloodOfNotesHoldsBackNeitherAnswersNorTheWayOut) {
    cableTiming_ = true;
    ASSERT_NO_FATAL_FAILURE(StartVd10({"--verbose"}));
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    const auto flood = [&](std::chrono::milliseconds length) {
        const auto until = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < until) {
            // The bytes are packed from the lowest up: 90 is note on for channel 1, 3C is key 60
            // and 40 is velocity 64.
            SendShort(*link_, 0x403C90); // a full ring refuses some; the rest is plenty
        }
        // JACK empties the output ring within a few periods.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    flood(std::chrono::seconds(1));
    const std::uint8_t tune = 77;
    // Sent behind the flood and then read back: the request comes after the data in the same
    // stream, so an answer of 77 shows that both got through.
    SendData(*link_, kSystemAreaStart, &tune, 1);
    std::uint8_t reread = 0;
    EXPECT_EQ(RequestData(*link_, kSystemAreaStart, 1, &reread, TimeoutBox::None, false),
              RequestStatus::Done);
    EXPECT_EQ(reread, tune);

    flood(std::chrono::milliseconds(500));
    // The time taken covers the signal, the save, the exit and reading the file, with a fresh
    // flood just sent.
    const auto start = std::chrono::steady_clock::now();
    VirtualD10 saved;
    ASSERT_NO_FATAL_FAILURE(StopAndLoadState(saved));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(saved.Memory().Bytes(InstrumentArea::System)[0], tune);
    // Shows that the flood did overfill the queue; without that the checks above would say nothing
    // about behaviour under load.
    EXPECT_NE(vd10_->Output().find("! input queue full: "), std::string::npos);
}

} // namespace
} // namespace varnock::testsupport
