#pragma once

#include <cstdint>

namespace varnock {

// An address in the instrument's memory: three 7-bit bytes packed as
// hi << 16 | mid << 8 | lo. The instrument counts in 7-bit bytes, so stepping
// must carry bit 7 of the low byte into the middle byte.
using SynthAddress = std::uint32_t;

constexpr std::uint8_t AddressHi(SynthAddress a) {
    return static_cast<std::uint8_t>((a >> 16) & 0x7F);
}
constexpr std::uint8_t AddressMid(SynthAddress a) {
    return static_cast<std::uint8_t>((a >> 8) & 0x7F);
}
constexpr std::uint8_t AddressLo(SynthAddress a) {
    return static_cast<std::uint8_t>(a & 0x7F);
}

// Clears bit 7 of the low byte by carrying it into the middle byte.
constexpr SynthAddress CarryStep(SynthAddress a) {
    return (a & 0x80) ? a + 0x80 : a;
}

// Exact for counts 0..127 from a normalised address.
constexpr SynthAddress AdvanceAddress(SynthAddress a, int count) {
    return CarryStep(a + static_cast<SynthAddress>(count));
}

// The byte index an address denotes, and back. Used for the memory slot
// strides (38 and 8 bytes times up to 127) that no single carry step covers.
constexpr std::uint32_t LinearAddress(SynthAddress a) {
    return AddressHi(a) * 16384u + AddressMid(a) * 128u + AddressLo(a);
}
constexpr SynthAddress PackedAddress(std::uint32_t linear) {
    return ((linear / 16384u) & 0x7F) << 16 | ((linear / 128u) & 0x7F) << 8 | (linear & 0x7F);
}
constexpr SynthAddress OffsetAddress(SynthAddress a, std::uint32_t bytes) {
    return PackedAddress(LinearAddress(a) + bytes);
}

SynthAddress ToneTempAddress(int n, int offset);
SynthAddress PartialAddress(int n, int p, int offset);

} // namespace varnock
