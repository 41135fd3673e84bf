#pragma once

#include <cstdint>
#include <memory>

#include "core/synth/SynthAddress.h"

namespace varnock {

// One data set of a library: the address as the message carried it and its
// data bytes only (no header, checksum or F7). The device identifier is not
// kept; a data set goes back out with the link's own.
struct LibraryEntry {
    std::uint16_t length = 0;
    SynthAddress address = 0;
    std::unique_ptr<std::uint8_t[]> data;
};

} // namespace varnock
