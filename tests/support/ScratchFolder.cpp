/*
 * Names a path for the running test and clears it before and after; make it only while a test
 * runs, as current_test_info() is null otherwise.
 */
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace varnock::testsupport {

ScratchFolder::ScratchFolder(const std::string& prefix)
    : path_(std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace varnock::testsupport
