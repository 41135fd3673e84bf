#pragma once

#include <cstdint>
#include <string_view>

#include "core/synth/ToneRecord.h"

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

} // namespace varnock
