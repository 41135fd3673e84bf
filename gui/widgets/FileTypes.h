#pragma once

namespace varnock {

// The file type of the open dialogs that lists every file. Qt's file dialog
// matches the pattern literally, so "*.*" would hide names without a dot.
constexpr const char* kAllFilesType = "All Files (*)";
// Offered first by the open dialogs: both kinds of library file at once.
constexpr const char* kLibraryFilesType = "Library files (*.syx *.mid)";

} // namespace varnock
