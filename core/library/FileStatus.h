#pragma once

namespace varnock {

// The result of both file readers.
enum class FileStatus : int {
    Read = 0,          // read to its end
    NotThisFormat = 1, // not this reader's format
    ReadError = 2,     // ended or failed inside a structure, or did not open
};

} // namespace varnock
