#pragma once

#include <cstdint>

namespace varnock {

// Status bytes on the wire carry bit 7; data bytes never do.
constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kProgramChange = 0xC0; // | channel, then the program
constexpr std::uint8_t kChannelPressure = 0xD0;

constexpr bool IsStatusByte(std::uint8_t b) {
    return (b & kStatusBit) != 0;
}

// Clock, start, stop, sensing: one byte each, allowed anywhere on the wire.
constexpr bool IsRealtime(std::uint8_t b) {
    return b >= 0xF8;
}

} // namespace varnock
