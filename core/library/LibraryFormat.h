#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/library/FileStatus.h"
#include "core/library/LibraryWriter.h"

namespace varnock {

class ByteSink;
class ByteSource;
class DisplayList;
class LibraryList;
struct LibraryState;

// One kind of library file: how it is named and offered, read and written,
// and how long a data set it holds.
struct LibraryFormat {
    LibraryFileType type;
    const char* extension; // ".syx", as names end (in any case)
    const char* filter;    // the file dialogs' file type
    const char* brief;     // the same, as the Select dialogs' "&Library" names it
    FileStatus (*read)(LibraryList& library, LibraryState& state, DisplayList* display,
                       ByteSource& file);
    std::unique_ptr<LibraryWriter> (*writer)(ByteSink& sink);
    // The most data bytes of one data set that read back whole.
    int maxDataLength;
};

// In the order the readers are tried and the dialogs offer them.
std::span<const LibraryFormat> LibraryFormats();
const LibraryFormat& FormatOf(LibraryFileType type);
// The file type a path's extension names (in any case), or none.
std::optional<LibraryFileType> FileTypeForPath(const std::string& path);
// ".syx or .mid", for a message about names.
std::string LibraryExtensions();

} // namespace varnock
