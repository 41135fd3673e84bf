/*
 * Tests the StateKeeper, which loads the state file when it is built, writes the memory back after
 * changes and collects notices for the user. Tests therefore prepare the file first and call
 * Keeper() afterwards. Edits go through the device's queue and are waited for, while time comes
 * from a fake clock that PollFor moves on, so the save delays pass without real waiting. What was
 * saved is judged from the file and not from the device.
 */
#include "core/instrument/StateKeeper.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualD10Device.h"
#include "tests/support/DataSets.h"
#include "tests/support/FakeClock.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::EncodedDataSet;
using testing::FakeClock;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Fails every write beyond a few bytes while it lives, as a full disk does,
// also for root.
class FullDisk {
  public:
    // The old limit must be read before it is lowered, as the destructor needs it. Ignoring the
    // signal turns an oversized write into an error instead of the end of the process.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit goes back first, so the signal is still ignored for as long as the small limit
    // holds.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }

  private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};

class StateKeeperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vd10-keeper-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since the tests count
        // files here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "virtual-d10.syx";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Not built in SetUp, because building it reads the file and some tests first write that file
    // or change path_.
    std::unique_ptr<StateKeeper> Keeper() {
        return std::make_unique<StateKeeper>(device_, path_.string(), clock_);
    }
    std::uint8_t MasterTune() {
        return device_.With(
            [](VirtualD10& d) { return d.Memory().Bytes(InstrumentArea::System)[0]; });
    }
    // Post only queues the message. Without the wait a poll or a read right after could still find
    // the old value.
    void SetMasterTune(std::uint8_t value) {
        device_.Post(EncodedDataSet(kSystemAreaStart, {value}));
        device_.WaitIdle();
    }
    // Loads the file into an instrument of its own, so it tells what is on disk whatever the
    // device holds.
    std::uint8_t SavedMasterTune() {
        VirtualD10 saved;
        EXPECT_EQ(LoadStateFile(saved, path_.string()), FileStatus::Read);
        return saved.Memory().Bytes(InstrumentArea::System)[0];
    }
    // Polls as the programs do, for ms of fake time.
    void PollFor(StateKeeper& keeper, std::uint32_t ms) {
        // Each round polls and then moves the clock, so the last step is not followed by a poll.
        // With ms at three times kPollMs the polls fall at 0, 1 and 2 steps, and a poll at exactly
        // ms needs one kPollMs more.
        for (std::uint32_t t = 0; t < ms; t += StateKeeper::kPollMs) {
            keeper.Poll();
            clock_.Advance(StateKeeper::kPollMs);
        }
    }
    std::vector<fs::path> KeptFiles() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with("virtual-d10.syx.bad-")) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }

    fs::path dir_;
    fs::path path_;
    FakeClock clock_;
    // Answers go nowhere, as these tests ask the device for nothing. Keepers live inside the test
    // bodies and so are gone before this device and the clock.
    VirtualD10Device device_{{}, {}, [](std::span<const std::uint8_t>) {}};
};

TEST_F(StateKeeperTest, UnreadableFilesAreKeptAndTheUserIsTold) {
    const Bytes good = EncodeState(VirtualD10());
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"random bytes",
         [&] {
             WriteFile(path_, {0x13, 0xF0, 0x99, 0x41, 0x10});
         }},
        {"cut short", [&] { WriteFile(path_, Bytes(good.begin(), good.begin() + 4000)); }},
        {"empty", [&] { WriteFile(path_, {}); }},
        {"a MIDI file",
         [&] {
             WriteFile(path_, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0});
         }},
        {"a directory", [&] { fs::create_directory(path_); }},
        {"a link", [&] { fs::create_symlink(dir_ / "elsewhere", path_); }},
    };
    const std::uint8_t factoryTune = MasterTune();
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // All cases share one device, and the one before left the tune at 33.
        SetMasterTune(factoryTune);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        make();
        // Looks at the entry itself without following it. The link leads to a name that does not
        // exist, so fs::status would report nothing there.
        const fs::file_status before = fs::symlink_status(path_);
        const Bytes contents = fs::is_regular_file(before) ? ReadFile(path_) : Bytes{};

        auto keeper = Keeper();
        const std::vector<fs::path> kept = KeptFiles();
        ASSERT_EQ(kept.size(), 1u);
        // The entry must be moved as it is: a link stays a link and a directory a directory.
        EXPECT_EQ(fs::symlink_status(kept[0]).type(), before.type());
        EXPECT_EQ(fs::is_regular_file(before) ? ReadFile(kept[0]) : Bytes{}, contents);
        EXPECT_EQ(MasterTune(), factoryTune);
        const std::vector<std::string> notices = keeper->TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(kept[0].string()), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("factory memory"), std::string::npos) << notices[0];

        // With the unreadable entry out of the way the path is free for saving again, and the kept
        // file must come through that save untouched.
        SetMasterTune(33);
        EXPECT_TRUE(keeper->Flush());
        EXPECT_EQ(SavedMasterTune(), 33);
        EXPECT_EQ(KeptFiles(), kept);
        EXPECT_TRUE(keeper->TakeNotices().empty());
    }
}

TEST_F(StateKeeperTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // Room for the temporary file's name beside it, none for the kept one.
    path_ = dir_ / std::string(240, 's');
    WriteFile(path_, {'o', 'l', 'd'});
    auto keeper = Keeper();
    const std::vector<std::string> notices = keeper->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("could not be moved aside"), std::string::npos) << notices[0];
    SetMasterTune(33);
    // Twice the longest delay, so a save that was going to happen would have happened by now.
    PollFor(*keeper, StateKeeper::kMaxDelayMs * 2);
    EXPECT_FALSE(keeper->Flush());
    EXPECT_EQ(ReadFile(path_), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(keeper->TakeNotices().empty());
}

TEST_F(StateKeeperTest, AChangeIsSavedOnceItSettlesAndDuringSteadyEditing) {
    auto keeper = Keeper();
    PollFor(*keeper, StateKeeper::kSettleMs + StateKeeper::kPollMs);
    ASSERT_TRUE(fs::exists(path_)) << "a first start writes the file soon";
    const std::uint8_t factoryTune = SavedMasterTune();

    SetMasterTune(40);
    PollFor(*keeper, StateKeeper::kSettleMs - StateKeeper::kPollMs);
    EXPECT_EQ(SavedMasterTune(), factoryTune) << "not before the change has settled";
    // The first stretch ends with a poll two steps short of kSettleMs after the edit. These two
    // fall one step short of it and right on it, provided kSettleMs is a multiple of kPollMs, and
    // the second one saves.
    PollFor(*keeper, 2 * StateKeeper::kPollMs);
    EXPECT_EQ(SavedMasterTune(), 40);

    // A drag that never rests is saved by the deadline all the same.
    std::uint8_t tune = 41;
    // A new edit before each poll keeps the change from settling, so only kMaxDelayMs can bring
    // about the save.
    for (std::uint32_t t = 0; t <= StateKeeper::kMaxDelayMs; t += StateKeeper::kPollMs) {
        SetMasterTune(tune++);
        PollFor(*keeper, StateKeeper::kPollMs);
    }
    // Which of the edits was saved depends on the poll that met the deadline, so any value after
    // 40 will do.
    EXPECT_GT(SavedMasterTune(), 40);
    EXPECT_TRUE(keeper->TakeNotices().empty());
}

TEST_F(StateKeeperTest, AnUnchangedMemoryIsNotWrittenAgain) {
    // A library file of one data set is a state file too; it stays as it is.
    const Bytes library = EncodedDataSet(kSystemAreaStart, {50});
    WriteFile(path_, library);
    auto keeper = Keeper();
    EXPECT_EQ(MasterTune(), 50);
    PollFor(*keeper, StateKeeper::kMaxDelayMs * 2);
    EXPECT_TRUE(keeper->Flush());
    EXPECT_EQ(ReadFile(path_), library);
    EXPECT_TRUE(keeper->TakeNotices().empty());
}

TEST_F(StateKeeperTest, AFailedSaveIsToldOnceUntilASaveSucceeds) {
    auto keeper = Keeper();
    // Puts a good file in place first, so that the failure below is the first thing to tell.
    ASSERT_TRUE(keeper->Flush());
    SetMasterTune(60);
    bool saved = true;
    {
        FullDisk full;
        saved = keeper->Flush();
        PollFor(*keeper, StateKeeper::kRetryMs * 3);
        // Flush runs again only if nothing has succeeded so far, and one success in either place
        // would stay recorded.
        saved = saved || keeper->Flush();
    }
    EXPECT_FALSE(saved);
    std::vector<std::string> notices = keeper->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(path_.string()), std::string::npos) << notices[0];
    // EFBIG is the error a write gets beyond the size limit, and the notice must pass on the
    // system's words for it.
    EXPECT_NE(notices[0].find(std::strerror(EFBIG)), std::string::npos) << notices[0];
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << "no temporary file left";

    PollFor(*keeper, StateKeeper::kRetryMs + StateKeeper::kPollMs);
    EXPECT_EQ(SavedMasterTune(), 60) << "tried again once there is room";
    SetMasterTune(61);
    {
        FullDisk full;
        saved = keeper->Flush();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(keeper->TakeNotices().size(), 1u) << "a new failure after a good save is news";
}

} // namespace
} // namespace varnock
