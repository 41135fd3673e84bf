/*
 * Folds bytes eight at a time into a running 64-bit state, then a tail word and the length; a
 * finished digest can seed the next call.
 */
#include "core/collection/Fingerprint.h"

#include <cstring>

namespace varnock {
namespace {

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

} // namespace

std::uint64_t Fingerprint(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
    std::uint64_t h = seed;
    std::size_t i = 0;
    // Eight bytes at a time: files are hashed whole on every change.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        h = Mix(h, word);
    }
    std::uint64_t tail = 0;
    if (i < bytes.size()) {
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    }
    // At most seven bytes are left, so the top byte is free for their count: ten bytes leave two,
    // and 2 goes in there.
    h = Mix(h, tail ^ (static_cast<std::uint64_t>(bytes.size() - i) << 56));
    // Mixing in each span's length makes a chained digest depend on where the spans were split.
    return Mix(h, bytes.size());
}

std::uint64_t Fingerprint(std::span<const std::uint8_t> bytes) {
    return Fingerprint(kSeed, bytes);
}

} // namespace varnock
