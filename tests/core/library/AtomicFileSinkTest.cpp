#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/library/AtomicFileSink.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

class AtomicFileSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
        ASSERT_TRUE(sink.WriteAt(0, patch, 3));
        EXPECT_EQ(Contents(), "old library") << "nothing visible before the commit";
        EXPECT_EQ(sink.Position(), 11u);
        ASSERT_TRUE(sink.Commit());
    }
    EXPECT_EQ(Contents(), "NEW library");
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

TEST_F(AtomicFileSinkTest, CannotOpenInAMissingFolder) {
    AtomicFileSink sink((folder_ / "missing" / "library.syx").string());
    EXPECT_FALSE(sink.Open());
    EXPECT_NE(sink.Error(), 0);
    EXPECT_FALSE(WriteText(sink, "x"));
    EXPECT_FALSE(sink.Commit());
}

// The process's file size limit makes the real write fail part-way, as a
// full disk would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(AtomicFileSinkTest, AFailedWriteKeepsTheOldFile) {
    WriteOld("old library");
    AtomicFileSink sink(target_);
    ASSERT_TRUE(sink.Open());
    {
        FileSizeLimit limit(100000);
        bool ok = true;
        for (int i = 0; i < 40 && ok; ++i) {
            ok = WriteText(sink, std::string(4096, 'x'));
        }
        ok = ok && sink.Commit();
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(sink.Error(), EFBIG);
    EXPECT_FALSE(sink.Commit()) << "a failed sink never commits";
    sink.Discard();
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u);
}

} // namespace
} // namespace varnock::testsupport
