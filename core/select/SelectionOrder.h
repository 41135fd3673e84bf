#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnock {

struct SynthMemory;
class ToneLibrary;

// Compares two names byte by byte as unsigned characters, "a" to "z" taken as
// "A" to "Z". A name ends at its zero byte or after limit bytes; the one that
// ends first sorts first. Negative, zero or positive.
int CompareNames(const char* a, const char* b, std::size_t limit);

// Item numbers 0 .. count - 1 in name order; ties keep no particular order.
// Patch slots by their names, timbre slots by the names of their tones, and
// the 256 tones the instrument knows by name.
std::vector<std::uint16_t> PatchNameOrder(const SynthMemory& memory);
std::vector<std::uint16_t> TimbreNameOrder(const SynthMemory& memory);
std::vector<std::uint16_t> ToneNameOrder(const SynthMemory& memory);

} // namespace varnock
