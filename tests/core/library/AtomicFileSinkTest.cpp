/*
 * Checks that a save through AtomicFileSink leaves either the whole old file or the whole new one.
 * The sink writes to a temporary file in the folder of the real target, and Commit puts that file
 * in the target's place; a sink destroyed or discarded before then removes it. The calls go in the
 * order Open, Write or WriteAt, Commit. The tests judge the outcome by the target's contents, mode
 * and owner and by the number of files left in the folder.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/library/AtomicFileSink.h"
#include "core/library/TemporaryFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

class AtomicFileSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("varnock-sink-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        target_ = (folder_ / "library.syx").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    void WriteOld(const std::string& text) { std::ofstream(target_, std::ios::binary) << text; }
    std::string Contents() const {
        std::ifstream in(target_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts hidden files and links too, so with the target in place a count of 1 means that no
    // temporary file is left.
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    fs::path folder_;
    std::string target_;
};

bool WriteText(AtomicFileSink& sink, const std::string& text) {
    return sink.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST_F(AtomicFileSinkTest, ReplacesTheTargetOnlyOnCommit) {
    WriteOld("old library");
    ::chmod(target_.c_str(), 0640);
    {
        AtomicFileSink sink(target_);
        ASSERT_TRUE(sink.Open());
        ASSERT_TRUE(WriteText(sink, "new library"));
        const std::uint8_t patch[3] = {'N', 'E', 'W'};
        // WriteAt changes bytes already written without moving the end: 11 bytes are in, three are
        // replaced, and Position is still 11.
        ASSERT_TRUE(sink.WriteAt(0, patch, 3));
        EXPECT_EQ(Contents(), "old library") << "nothing visible before the commit";
        EXPECT_EQ(sink.Position(), 11u);
        ASSERT_TRUE(sink.Commit());
    }
    EXPECT_EQ(Contents(), "NEW library");
    // The new file takes over the mode 0640 of the old one instead of the default for new files.
    EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file left";
}

TEST_F(AtomicFileSinkTest, AnUncommittedSinkLeavesTheOldFile) {
    WriteOld("old library");
    {
        AtomicFileSink sink(target_);
        ASSERT_TRUE(sink.Open());
        ASSERT_TRUE(WriteText(sink, std::string(200000, 'x')));
    }
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A save killed before its commit leaves its temporary file; the next save
// of the same target clears it, but not one another save is still writing.
TEST_F(AtomicFileSinkTest, ASaveClearsItsTargetsStaleTemporaryFiles) {
    WriteOld("old library");
    // This name has the form of the target's own temporary files, and no sink has it open. The
    // next one belongs to another target, and the sink called writing is a live save of the same
    // target. Only the first may be cleared.
    const fs::path stale = folder_ / ".library.syx.k1LLed";
    std::ofstream(stale) << "half a library";
    const fs::path otherTarget = folder_ / ".other.syx.k1LLed";
    std::ofstream(otherTarget) << "another file's";
    AtomicFileSink writing(target_);
    ASSERT_TRUE(writing.Open());
    {
        AtomicFileSink sink(target_);
        ASSERT_TRUE(sink.Open());
        ASSERT_TRUE(WriteText(sink, "new library"));
        ASSERT_TRUE(sink.Commit());
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_TRUE(fs::exists(writing.TemporaryPath()));
    EXPECT_TRUE(IsTemporaryFileName(fs::path(writing.TemporaryPath()).filename().string()));
    EXPECT_FALSE(IsTemporaryFileName("library.syx"));
    EXPECT_FALSE(IsTemporaryFileName(".library.syx"));
}

// The library lives in a folder of its own; the saves go through links to it.
TEST_F(AtomicFileSinkTest, SavingThroughALinkReplacesTheFileItNames) {
    const fs::path real = folder_ / "real";
    fs::create_directories(real);
    // The sink opens the first link of each case. A relative link is resolved from the folder that
    // holds the link, not from the working directory.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, what it holds
    } cases[] = {
        {"relative", {{"link.syx", "real/library.syx"}}},
        {"absolute", {{"link.syx", (real / "library.syx").string()}}},
        {"chain", {{"link.syx", "second.syx"}, {"second.syx", "real/library.syx"}}},
        {"link to a file not yet there", {{"link.syx", "real/library.syx"}}},
    };
    for (const auto& c : cases) {
        const std::string library = (real / "library.syx").string();
        fs::remove(library);
        if (std::string(c.name) != "link to a file not yet there") {
            std::ofstream(library) << "old";
            ::chmod(library.c_str(), 0604);
        }
        for (const auto& [link, to] : c.links) {
            fs::remove(folder_ / link);
            fs::create_symlink(to, folder_ / link);
        }
        AtomicFileSink sink((folder_ / "link.syx").string());
        ASSERT_TRUE(sink.Open()) << c.name;
        // The temporary file has to be in the folder of the real file, since a rename cannot cross
        // file systems and a link may lead to another one.
        EXPECT_EQ(fs::path(sink.TemporaryPath()).parent_path(), real) << c.name;
        ASSERT_TRUE(WriteText(sink, "new"));
        ASSERT_TRUE(sink.Commit()) << c.name;
        // A rename onto the link's own path would have replaced the link with a plain file; it
        // must still be a link holding the same text.
        EXPECT_TRUE(fs::is_symlink(folder_ / "link.syx")) << c.name;
        EXPECT_EQ(fs::read_symlink(folder_ / "link.syx"), c.links[0].second) << c.name;
        std::ifstream in(library);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new") << c.name;
        if (std::string(c.name) != "link to a file not yet there") {
            EXPECT_EQ(fs::status(library).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read)
                << c.name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(real), {}), 1) << c.name;
    }
}

TEST_F(AtomicFileSinkTest, ALinkThatEndsNowhereIsRefused) {
    // The link names itself, so following it never reaches a file. The one entry counted below is
    // the link, so no temporary file was made.
    fs::create_symlink("loop.syx", folder_ / "loop.syx");
    AtomicFileSink sink((folder_ / "loop.syx").string());
    EXPECT_FALSE(sink.Open());
    EXPECT_EQ(sink.Error(), ELOOP);
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Only root may give a file away; run as root, a save must not take the
// library from its owner.
TEST_F(AtomicFileSinkTest, KeepsTheOwnerOfTheFileItReplaces) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file someone else's";
    }
    WriteOld("old library");
    // Different numbers for user and group would show a mix-up of the two; neither needs to exist
    // as an account.
    ASSERT_EQ(::chown(target_.c_str(), 4321, 4322), 0);
    AtomicFileSink sink(target_);
    ASSERT_TRUE(sink.Open());
    ASSERT_TRUE(WriteText(sink, "new library"));
    ASSERT_TRUE(sink.Commit());
    struct stat now {};
    ASSERT_EQ(::stat(target_.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, 4321u);
    EXPECT_EQ(now.st_gid, 4322u);
}

// A hard-linked library is still replaced whole: the other names keep the
// old contents rather than share a file written in place.
TEST_F(AtomicFileSinkTest, AHardLinkKeepsTheOldContents) {
    WriteOld("old library");
    const fs::path other = folder_ / "other.syx";
    fs::create_hard_link(target_, other);
    AtomicFileSink sink(target_);
    ASSERT_TRUE(sink.Open());
    ASSERT_TRUE(WriteText(sink, "new library"));
    ASSERT_TRUE(sink.Commit());
    EXPECT_EQ(Contents(), "new library");
    std::ifstream in(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old library");
}

// A save stopped by a signal leaves no temporary file; the process still
// ends by the signal and the old library stays.
TEST_F(AtomicFileSinkTest, ASignalRemovesTheTemporaryFile) {
    WriteOld("old library");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // The child reports through this pipe that its temporary file exists; without that the
        // signal could arrive before there is anything to remove.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int s : {SIGTERM, SIGINT, SIGHUP}) {
                std::signal(s, SIG_DFL); // whatever the test runner ignores
            }
            RemoveTemporaryFilesOnSignals();
            AtomicFileSink sink(target_);
            const char opened = sink.Open() && WriteText(sink, "half a library") ? 'y' : 'n';
            // _exit ends the child without running the test framework's cleanup, which belongs to
            // the parent.
            if (::write(ready[1], &opened, 1) != 1) {
                ::_exit(1);
            }
            // Keeps the child here until a signal ends it. Its sink is then not destroyed in the
            // ordinary way, so only the signal handling can remove the file.
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char opened = 'n';
        ASSERT_EQ(::read(ready[0], &opened, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(opened, 'y');
        EXPECT_EQ(FilesInFolder(), 2u) << "the temporary file is there";
        ::kill(child, signal);
        int status = 0;
        // The folder is counted again only once the child has ended, since the removal happens in
        // the child.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit with a status code would not do: the parent must see death by the very signal it
        // sent.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(FilesInFolder(), 1u) << signal;
        EXPECT_EQ(Contents(), "old library");
    }
}

TEST_F(AtomicFileSinkTest, CannotOpenInAMissingFolder) {
    AtomicFileSink sink((folder_ / "missing" / "library.syx").string());
    EXPECT_FALSE(sink.Open());
    EXPECT_NE(sink.Error(), 0);
    // Writing and committing after a failed Open just return false.
    EXPECT_FALSE(WriteText(sink, "x"));
    EXPECT_FALSE(sink.Commit());
}

TEST_F(AtomicFileSinkTest, AFailedWriteKeepsTheOldFile) {
    WriteOld("old library");
    AtomicFileSink sink(target_);
    ASSERT_TRUE(sink.Open());
    {
        // Forty blocks of 4096 bytes make 163840, past the limit of 100000, which the 25th block
        // crosses at 102400. The failure may show in a write or only in Commit, so ok gathers
        // both.
        FileSizeLimit limit(100000);
        bool ok = true;
        for (int i = 0; i < 40 && ok; ++i) {
            ok = WriteText(sink, std::string(4096, 'x'));
        }
        ok = ok && sink.Commit();
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(sink.Error(), EFBIG);
    // The limit is gone by now, yet the failure sticks: a commit here would put a cut-off library
    // in place of the old one.
    EXPECT_FALSE(sink.Commit()) << "a failed sink never commits";
    // After Discard the temporary file must be gone although the sink still exists.
    sink.Discard();
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u);
}

} // namespace
} // namespace varnock::testsupport
