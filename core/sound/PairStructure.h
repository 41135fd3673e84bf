#pragma once

#include <array>
#include <cstdint>

#include "core/synth/ToneRecord.h"

namespace varnock {

// How the two partials of a pair reach the output. Which of them are PCM
// partials is the structure's PCM mask; this is the other half of it.
enum class PairMix : std::uint8_t {
    Mix,      // first plus second
    RingPlus, // first plus the ring product of both
    RingOnly, // the ring product alone
    Spread,   // first to the left, second to the right
};

inline constexpr std::array<PairMix, kStructureCount> kPairMixes{
    PairMix::Mix,    PairMix::RingPlus, PairMix::Mix,      PairMix::RingPlus, PairMix::RingPlus,
    PairMix::Mix,    PairMix::RingPlus, PairMix::RingOnly, PairMix::RingOnly, PairMix::Spread,
    PairMix::Spread, PairMix::Spread,   PairMix::Spread,
};

// A structure byte beyond the table mixes.
inline PairMix PairMixOf(int structure) {
    return structure >= 0 && structure < kStructureCount ? kPairMixes[structure] : PairMix::Mix;
}

} // namespace varnock
