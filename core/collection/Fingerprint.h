#pragma once

#include <cstdint>
#include <span>

namespace varnock {

// A 64-bit digest of bytes, for telling files and records apart. Not
// cryptographic: among a million records a collision is about one in ten
// million, and a wrong duplicate costs the user no more than a look.
std::uint64_t Fingerprint(std::span<const std::uint8_t> bytes);

// Continues a digest with more bytes, so a record's sound is digested around
// its name without copying.
std::uint64_t Fingerprint(std::uint64_t seed, std::span<const std::uint8_t> bytes);

} // namespace varnock
