/*
 * Tries the known library formats on a file in turn and puts the outcome into words for the user.
 * The path version only opens the file and hands it on as a ByteSource, so files and bytes from
 * elsewhere go through the same loop.
 */
#include "core/library/ReadLibraryFile.h"

#include "core/library/FileByteSource.h"
#include "core/library/LibraryFormat.h"

namespace varnock {

FileStatus ReadLibraryFile(LibraryList& library, LibraryState& state, DisplayList* display,
                           const std::string& path) {
    FileByteSource file(path);
    if (!file.IsOpen()) {
        return FileStatus::ReadError;
    }
    return ReadLibraryFile(library, state, display, file);
}

FileStatus ReadLibraryFile(LibraryList& library, LibraryState& state, DisplayList* display,
                           ByteSource& source) {
    FileStatus status = FileStatus::NotThisFormat;
    for (const LibraryFormat& format : LibraryFormats()) {
        status = format.read(library, state, display, source);
        // The first format that reads it wins; when none does, the last reader's status is
        // returned.
        if (status == FileStatus::Read) {
            break;
        }
    }
    return status;
}

const char* FileStatusText(FileStatus status) {
    switch (status) {
    case FileStatus::ReadError:
        return kReadErrorText;
    case FileStatus::NotThisFormat:
        return kUnknownFormatText;
    case FileStatus::Read:
        break;
    }
    return "";
}

} // namespace varnock
