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

// Why a data set could not be written as it was read.
enum class LeftOutReason {
    DataAbove7F,    // such a byte would end or break the message
    AddressAbove7F, // the encoder would carry it into the next byte: another address
    TooLong,        // longer than the file's format reads back whole
};

struct LeftOutDataSet {
    SynthAddress address;
    std::uint16_t length;
    LeftOutReason reason;
};

struct WriteLibraryResult {
    bool ok = true;
    int written = 0;
    // In library order; none of them is in the file.
    std::vector<LeftOutDataSet> skipped;
};

// Writes every entry as a DT1 with deviceId, as a file of type. An entry
// that would not read back from that file with the address, length and
// data it has is left out, never changed.
WriteLibraryResult WriteLibrary(const LibraryList& library, std::uint8_t deviceId,
                                LibraryFileType type, std::string_view comment, ByteSink& sink);

} // namespace varnock
