#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/library/LibraryWriter.h"
#include "core/synth/SynthAddress.h"

namespace varnock {

class ByteSink;
class LibraryList;

struct WriteLibraryResult {
    bool ok = true;
    int written = 0;
    // Data sets that cannot be a message (a data byte above 0x7F would end
    // or break it); they are left out.
    std::vector<SynthAddress> skipped;
};

// Writes every entry as a DT1 with deviceId, as a file of type.
WriteLibraryResult WriteLibrary(const LibraryList& library, std::uint8_t deviceId,
                                LibraryFileType type, std::string_view comment, ByteSink& sink);

// The file type a path's extension names (.syx or .mid, any case), or none.
std::optional<LibraryFileType> FileTypeForPath(const std::string& path);

} // namespace varnock
