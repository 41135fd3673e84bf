/*
 * Checks the two ways the monitor saves to disk: exclusive messages as a binary file and text as
 * it stands. The fixture gives a test its own temporary folder and removes it afterwards. Saved
 * files are compared byte by byte through Contents, and the exclusive file is also read back with
 * ReadLibraryFile.
 */
#include "core/monitor/MonitorFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

class MonitorFilesTest : public ::testing::Test {
  protected:
    // Process id and test name together keep test runs at the same time out of each other's
    // folders. Clearing first removes what a run that never reached the destructor may have left.
    MonitorFilesTest()
        : folder_(fs::temp_directory_path() /
                  ("varnock-monitor-files-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~MonitorFilesTest() override { fs::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    // Stream buffer iterators take the raw bytes, blanks and line ends included. A file that
    // cannot be opened yields an empty result.
    static Bytes Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
};

TEST_F(MonitorFilesTest, ExclusiveFileHoldsTheCompleteExclusiveMessagesOnlyAndReadsBack) {
    const Bytes first = DataSet(0x080000, Ramp(20));
    const Bytes second = DataSet(0x100000, {64});
    const Bytes note{0x90, 60, 100};
    const Bytes broken{0xF0, 0x41, 0x10, 0x16};
    // These are views of the vectors above, which must outlive the save.
    const std::vector<std::span<const std::uint8_t>> shown{first, note, broken, second};
    const std::string path = Path("monitor.syx");
    ASSERT_TRUE(SaveExclusiveMessages(path, shown));
    // The note and the message without F7 are left out, and nothing is written between the two
    // that remain.
    EXPECT_EQ(Contents(path), Concat({first, second}));

    LibraryList library;
    LibraryState state;
    EXPECT_EQ(ReadLibraryFile(library, state, nullptr, path), FileStatus::Read);
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[0].address, 0x080000u);
    EXPECT_EQ(library[0].length, 20u);
    EXPECT_EQ(library[1].address, 0x100000u);
}

TEST_F(MonitorFilesTest, AFileThatCannotBeWrittenFailsAndASecondSaveReplacesTheFirst) {
    const Bytes message = DataSet(0x100000, {64});
    // The parent folder does not exist, and saving reports failure instead of creating it.
    EXPECT_FALSE(SaveExclusiveMessages(Path("no-such-folder/monitor.syx"), {message}));
    EXPECT_FALSE(SaveTextFile(Path("no-such-folder/monitor.txt"), "text"));

    const std::string path = Path("monitor.txt");
    ASSERT_TRUE(SaveTextFile(path, "first\n"));
    ASSERT_TRUE(SaveTextFile(path, "second\n"));
    // Had the second save appended, the file would hold both lines.
    EXPECT_EQ(Contents(path), Bytes({'s', 'e', 'c', 'o', 'n', 'd', '\n'}));
}

} // namespace
} // namespace varnock::testsupport
