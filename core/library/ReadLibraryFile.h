#pragma once

#include <string>

#include "core/library/FileStatus.h"

namespace varnock {

class ByteSource;
class DisplayList;
class LibraryList;
struct LibraryState;

// What a caller tells the user when a library file could not be read.
constexpr const char* kReadErrorText = "Read error";
constexpr const char* kUnknownFormatText = "Unknown format";
constexpr const char* kLibraryNotOpenedCaption = "Library Not Opened";

// Reads a library file into library as the Open Library dialog does: with
// each format's reader in turn until one reads it. ReadError when the file does not open. The
// library is not emptied first.
FileStatus ReadLibraryFile(LibraryList& library, LibraryState& state, DisplayList* display,
                           const std::string& path);
// The same on bytes from elsewhere (the fuzzers read from memory).
FileStatus ReadLibraryFile(LibraryList& library, LibraryState& state, DisplayList* display,
                           ByteSource& source);

// kReadErrorText for ReadError, kUnknownFormatText for NotThisFormat, "" for Read.
const char* FileStatusText(FileStatus status);

} // namespace varnock
