#pragma once

namespace varnock {

// The file type of the open dialogs that lists every file. Qt's file dialog
// matches the pattern literally, so "*.*" would hide names without a dot.
constexpr const char* kAllFilesType = "All Files (*)";

} // namespace varnock
