/*
 * Tests the MIDI commands over the real JACK driver, with a private JACK server and a virtual D-10
 * on a client of its own. Most tests call the command functions in this process with a
 * JackMidiSystem. One starts the built program instead, because it has to be ended by a signal.
 * The order of set-up matters: the server first, then the instrument, then the system that looks
 * for the instrument's ports. The instrument can be told to stop answering, which is how failed
 * and half-finished dumps are produced.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/instrument/VirtualD10.h"
#include "core/midi/Clock.h"
#include "drivers/jack/JackMidiSystem.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/support/JackPeer.h"
#include "tests/support/JackServer.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ProgramOutput.h"

extern char** environ;

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// The process id keeps the client names of test programs running at the same time apart, and
// FindDevice recognises the instrument by this prefix.
const std::string kPeerClient = "varnock-d10-" + std::to_string(getpid());
const std::string kOwnClient = "varnock-lib-" + std::to_string(getpid());

// The virtual D-10 behind its own JACK client; it can be made to fall
// silent after a number of answers, as an instrument switched off would.
class JackD10 {
  public:
    JackD10()
        : peer_(kPeerClient, [this](const Bytes& m, testsupport::JackPeer& peer) {
              // At 0 the message is dropped before the D-10 sees it, so it is neither answered nor
              // stored. A positive count goes down by one for each message, including one that
              // needs no reply; a negative count is never touched.
              if (answersLeft_ == 0) {
                  return;
              }
              if (answersLeft_ > 0) {
                  --answersLeft_;
              }
              for (const VirtualD10::Message& reply : d10_.Receive(m)) {
                  peer.Send(reply);
              }
          }) {}
    // -1: for ever.
    void AnswerOnly(int messages) { answersLeft_ = messages; }
    // The instrument's memory once every message heard so far was taken.
    Bytes System() {
        peer_.WaitIdle(std::chrono::seconds(2));
        auto bytes = d10_.Memory().Bytes(InstrumentArea::System);
        return Bytes(bytes.begin(), bytes.end());
    }

  private:
    // The peer comes last so that it is built after the members its callback uses and destroyed
    // before them.
    VirtualD10 d10_;
    std::atomic<int> answersLeft_{-1};
    testsupport::JackPeer peer_;
};

// Returns the device number as text, ready to be an option's value, or an empty string when no
// port matches. It checks both ends of the name, so what the driver puts between the client and
// the port does not matter.
std::string FindDevice(MidiSystem& system, bool input, const std::string& port) {
    const int count = input ? system.InputCount() : system.OutputCount();
    for (int i = 0; i < count; ++i) {
        std::string name;
        input ? system.InputName(i, name) : system.OutputName(i, name);
        if (name.starts_with(kPeerClient) && name.ends_with(":" + port)) {
            return std::to_string(i);
        }
    }
    return "";
}

// varnock-lib's MIDI commands on the real JACK backend over a private JACK
// server, against the virtual D-10.
class VarnockLibJack : public ::testing::Test {
  protected:
    void SetUp() override {
        // googletest still calls TearDown after a skip; resetting pointers that were never set
        // does nothing.
        if (!testsupport::JackServer::Installed()) {
            GTEST_SKIP() << "jackd is not installed";
        }
        jack_ = std::make_unique<testsupport::JackServer>(256);
        ASSERT_TRUE(jack_->Running()) << "jackd -d dummy did not start";
        peer_ = std::make_unique<JackD10>();
        system_ = std::make_unique<JackMidiSystem>(kOwnClient);
        // Directions cross over: what the instrument sends out is an input here, and the other way
        // round.
        in_ = FindDevice(*system_, true, "out");
        out_ = FindDevice(*system_, false, "in");
        ASSERT_FALSE(in_.empty());
        ASSERT_FALSE(out_.empty());
        folder_ = fs::temp_directory_path() / ("varnock-lib-jack-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The reverse of the set-up: both clients leave before the server they are connected to
        // goes away.
        system_.reset();
        peer_.reset();
        jack_.reset();
        fs::remove_all(folder_);
    }
    // Calls one command function directly, so that it uses the fixture's system_ instead of
    // opening its own. Only err_ is emptied; outStream_ keeps collecting.
    int Run(int (*run)(const cli::CommandLine&, MidiSystem&, const cli::MidiEnvironment&,
                       cli::Console&),
            const std::vector<std::string>& args) {
        cli::CommandLine command;
        // ParseCommandLine gives something that tests as false when the arguments are right, hence
        // EXPECT_FALSE.
        EXPECT_FALSE(cli::ParseCommandLine(args, {"--in", "--out", "--areas"}, command,
                                           {"--allow-partial"}));
        err_.str("");
        cli::Console console{outStream_, err_};
        cli::MidiEnvironment midi;
        // This is the real clock, so a request without an answer takes its full time-out.
        midi.clock = &clock_;
        return run(command, *system_, midi, console);
    }

    SteadyClock clock_;
    std::unique_ptr<testsupport::JackServer> jack_;
    std::unique_ptr<JackD10> peer_;
    std::unique_ptr<JackMidiSystem> system_;
    std::string in_;
    std::string out_;
    fs::path folder_;
    std::ostringstream outStream_;
    std::ostringstream err_;
};

TEST_F(VarnockLibJack, PortsSendAndDumpThroughTheRealDriver) {
    cli::Console console{outStream_, err_};
    EXPECT_EQ(cli::RunPorts(cli::CommandLine{}, *system_, console), 0);
    EXPECT_NE(outStream_.str().find(kPeerClient), std::string::npos) << outStream_.str();

    // Two bytes are changed from what the instrument holds now, so the comparison after the send
    // cannot pass unless the data arrived.
    Bytes system = peer_->System();
    system[1] = 2;
    system[2] = 7;
    const std::string library = (folder_ / "system.syx").string();
    {
        const Bytes message = DataSet(0x100000, system);
        std::ofstream(library, std::ios::binary)
            .write(reinterpret_cast<const char*>(message.data()),
                   static_cast<std::streamsize>(message.size()));
    }
    // With --in as well, send reads back what it sent and compares.
    ASSERT_EQ(Run(cli::RunSend, {library, "--out", out_, "--in", in_}), 0) << err_.str();
    EXPECT_EQ(peer_->System(), system);

    const std::string dump = (folder_ / "dump.mid").string();
    // The opposite direction: the same area is fetched from the instrument into a MIDI file and
    // must hold the bytes just sent.
    ASSERT_EQ(Run(cli::RunDump, {dump, "--in", in_, "--out", out_, "--areas", "SYSTEM"}), 0)
        << err_.str();
    LoadedLibrary loaded;
    ASSERT_EQ(ReadMid(loaded, ReadWholeFile(dump)), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 1u);
    EXPECT_EQ(EntryData(loaded.library[0]), system);
}

// The instrument falls silent half-way: the dump fails at the first block
// without an answer and keeps the old file, unless partial saves are allowed.
TEST_F(VarnockLibJack, AnInstrumentThatFallsSilentFailsTheDump) {
    const std::string dump = (folder_ / "dump.syx").string();
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    std::ofstream(dump) << "old";
    // The area has eight blocks. Three are answered, the fourth is not, and without
    // --allow-partial the dump ends there.
    peer_->AnswerOnly(3);
    EXPECT_EQ(Run(cli::RunDump, {dump, "--in", in_, "--out", out_, "--areas", "TIMBRE TEMP AREA"}),
              3);
    EXPECT_EQ(ReadWholeFile(dump), (Bytes{'o', 'l', 'd'}));
    EXPECT_NE(err_.str().find(" not saved: a block got no answer"), std::string::npos)
        << err_.str();

    // Sets the count again for a second dump: six of the eight blocks are answered, which gives
    // the 6 saved and 2 left out below.
    peer_->AnswerOnly(6);
    EXPECT_EQ(Run(cli::RunDump, {dump, "--in", in_, "--out", out_, "--areas", "TIMBRE TEMP AREA",
                                 "--allow-partial"}),
              0)
        << err_.str();
    LoadedLibrary loaded;
    ASSERT_EQ(ReadSyx(loaded, ReadWholeFile(dump)), FileStatus::Read);
    EXPECT_EQ(loaded.library.size(), 6u);
    EXPECT_NE(err_.str().find("saved 6 blocks, 2 left out (no answer)\n"), std::string::npos)
        << err_.str();
}

// varnock-lib as its own process; its output goes to files in folder.
class VarnockLibProcess {
  public:
    VarnockLibProcess(std::vector<std::string> args, const fs::path& folder)
        : out_(folder / "varnock-lib.out"), err_(folder / "varnock-lib.err") {
        // The program's path becomes argv[0]. The pointers collected next point into the strings
        // of args, so args must not change after this.
        args.insert(args.begin(), VARNOCK_LIB);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Files rather than pipes, so the child cannot block on a full pipe while the test waits
        // for it. A later process in the same folder truncates them: read the output of one before
        // starting the next.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // A test that returns early still leaves no process behind: it is killed and then waited for,
    // so that no zombie stays.
    ~VarnockLibProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }

    bool Running() const { return pid_ > 0; }
    // Call this while Running() is true. After Wait pid_ is -1, and kill with -1 addresses every
    // process the user may signal.
    void Signal(int signal) const { kill(pid_, signal); }
    // The raw wait status.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once waited for, the id may be given to another process, so it is forgotten and the
        // destructor leaves it alone.
        pid_ = -1;
        return status;
    }
    std::string Output() const { return ReadAll(out_); }
    std::string Errors() const { return ReadAll(err_); }

  private:
    fs::path out_;
    fs::path err_;
    pid_t pid_ = -1;
};

// A dump stopped by a signal leaves no temporary file beside the old one.
TEST_F(VarnockLibJack, ASignalledDumpLeavesOnlyTheOldFile) {
    // The program numbers the devices in its own process, so the numbers are taken from its own
    // listing instead of from in_ and out_.
    VarnockLibProcess ports({"ports"}, folder_);
    ASSERT_TRUE(ports.Running());
    ASSERT_EQ(ports.Wait(), 0) << ports.Errors();
    const std::string in = ListedDevice(ports.Output(), "in", kPeerClient, "out");
    const std::string out = ListedDevice(ports.Output(), "out", kPeerClient, "in");
    ASSERT_FALSE(in.empty()) << ports.Output();
    ASSERT_FALSE(out.empty()) << ports.Output();

    // A folder apart from the one with the process's output files, so that counting its entries
    // counts the dump and its temporary file alone.
    const fs::path library = folder_ / "library";
    fs::create_directories(library);
    const std::string dump = (library / "dump.syx").string();
    std::ofstream(dump) << "old";
    // No request gets an answer, and --allow-partial keeps the dump going instead of ending at the
    // first silent block.
    peer_->AnswerOnly(0);
    VarnockLibProcess run({"dump", dump, "--in", in, "--out", out, "--areas", "TONE MEMORY i01-i32",
                           "--allow-partial"},
                          folder_);
    ASSERT_TRUE(run.Running());
    // The temporary file is made before the first request, and every request
    // then waits for its time-out, so the dump is surely half-way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Two entries mean the old file and the temporary one. The deadline keeps the test from
    // hanging if the second never appears.
    while (std::distance(fs::directory_iterator(library), {}) < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(std::distance(fs::directory_iterator(library), {}), 2) << run.Errors();
    run.Signal(SIGTERM);
    const int status = run.Wait();
    // The status must show death by SIGTERM itself. An exit code chosen by the program would not
    // pass, so the clean-up has to let the signal take effect.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(std::distance(fs::directory_iterator(library), {}), 1);
    EXPECT_EQ(ReadWholeFile(dump), (Bytes{'o', 'l', 'd'}));
}

} // namespace
} // namespace varnock::testsupport
