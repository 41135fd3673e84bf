#pragma once

#include <cstdint>
#include <string_view>

#include "core/synth/ToneRecord.h"
#include "core/tone/ToneLocks.h"

namespace varnock {

// Every mutated tone is called this, whatever the draws do.
constexpr std::string_view kMutationName = "mutation  ";

// A uniform 15-bit generator: state := state * 22695477 + 1, returning bits
// 16 to 30 of the new state.
class MutationRandom {
  public:
    explicit MutationRandom(std::uint32_t seed) : state_(seed) {}
    int Next();

  private:
    std::uint32_t state_;
};

// Renames the tone, then redraws each mutable byte with chance 1/5 from the
// generator seeded with seed. Every value drawn lies inside the stored range
// the editor allows for its byte; bytes no parameter edits stay as they are.
void MutateTone(ToneRecord& tone, std::uint16_t seed);

constexpr int kFullMutation = 100;

// The same draws, then the tone moved amount percent (0-100) of the way to
// the mutated one, as a morph does: continuous values part of the way,
// switched ones only from 50 %. Locked groups keep their bytes. The name
// becomes the mutation's unless locked, whatever the amount. 100 % with
// nothing locked is the plain mutation, byte for byte.
void MutateTone(ToneRecord& tone, std::uint16_t seed, const ToneLocks& locks, int amount);

} // namespace varnock
