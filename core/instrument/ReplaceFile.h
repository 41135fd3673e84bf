#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace varnock {

// Replaces the file at path with bytes so that it appears whole or not at
// all, also across a power cut: the bytes go to a temporary file of a unique
// name beside it, are synced, and the temporary file is renamed over path.
// A symbolic link at path is replaced, never followed, so the state file
// cannot be turned into a write to another file. An existing regular file's
// permissions are kept; a new file is the user's alone. Returns 0, or the
// errno of the step that failed (path then untouched, no temporary left).
int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace varnock
