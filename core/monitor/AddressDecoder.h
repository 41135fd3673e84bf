#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/synth/SynthAddress.h"

namespace varnock {

// Appends where in the instrument's memory a data set or a request lands:
// the area and record, then for a single byte (data holds one byte) its
// parameter and value, else the byte range and the record's name when data
// holds all of it. size is the count of bytes addressed; data may be empty.
void AppendMemoryPosition(std::string& line, SynthAddress address, std::uint32_t size,
                          std::span<const std::uint8_t> data);

} // namespace varnock
