#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/instrument/VirtualD10.h"
#include "core/midi/Clock.h"
#include "drivers/rtmidi/RtMidiSystem.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/support/JackPeer.h"
#include "tests/support/JackServer.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::test {
namespace {

namespace fs = std::filesystem;

const std::string kPeerClient = "varnock-d10-" + std::to_string(getpid());
const std::string kOwnClient = "varnock-lib-" + std::to_string(getpid());

// The virtual D-10 behind its own JACK client.
class JackD10 {
  public:
    JackD10()
        : peer_(kPeerClient, [this](const Bytes& m, testing::JackPeer& peer) {
              for (const VirtualD10::Message& reply : d10_.Receive(m)) {
                  peer.Send(reply);
              }
          }) {}
    // The instrument's memory once every message heard so far was taken.
    Bytes System() {
        peer_.WaitIdle(std::chrono::seconds(2));
        auto bytes = d10_.Memory().Bytes(InstrumentArea::System);
        return Bytes(bytes.begin(), bytes.end());
    }

  private:
    VirtualD10 d10_;
    testing::JackPeer peer_;
};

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

// varnock-lib's MIDI commands on the real RtMidiSystem over a private JACK
// server, against the virtual D-10.
class VarnockLibJack : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::JackServer::Installed()) {
            GTEST_SKIP() << "jackd is not installed";
        }
        jack_ = std::make_unique<testing::JackServer>(256);
        ASSERT_TRUE(jack_->Running()) << "jackd -d dummy did not start";
        peer_ = std::make_unique<JackD10>();
        system_ = std::make_unique<RtMidiSystem>(clock_, kOwnClient);
        in_ = FindDevice(*system_, true, "out");
        out_ = FindDevice(*system_, false, "in");
        ASSERT_FALSE(in_.empty());
        ASSERT_FALSE(out_.empty());
        folder_ = fs::temp_directory_path() / ("varnock-lib-jack-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        system_.reset();
        peer_.reset();
        jack_.reset();
        fs::remove_all(folder_);
    }
    int Run(int (*run)(const cli::CommandLine&, MidiSystem&, Clock&, cli::Console&),
            const std::vector<std::string>& args) {
        cli::CommandLine command;
        EXPECT_FALSE(cli::ParseCommandLine(args, {"--in", "--out", "--areas"}, command));
        err_.str("");
        cli::Console console{outStream_, err_};
        return run(command, *system_, clock_, console);
    }

    SteadyClock clock_;
    std::unique_ptr<testing::JackServer> jack_;
    std::unique_ptr<JackD10> peer_;
    std::unique_ptr<RtMidiSystem> system_;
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
    ASSERT_EQ(Run(cli::RunSend, {library, "--out", out_, "--in", in_}), 0) << err_.str();
    EXPECT_EQ(peer_->System(), system);

    const std::string dump = (folder_ / "dump.mid").string();
    ASSERT_EQ(Run(cli::RunDump, {dump, "--in", in_, "--out", out_, "--areas", "SYSTEM"}), 0)
        << err_.str();
    LoadedLibrary loaded;
    ASSERT_EQ(ReadMid(loaded, ReadWholeFile(dump)), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 1u);
    EXPECT_EQ(EntryData(loaded.library[0]), system);
}

} // namespace
} // namespace varnock::test
