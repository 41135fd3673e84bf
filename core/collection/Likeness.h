#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/collection/CollectionRecord.h"

namespace varnock {

// What of a record shapes its sound: for a tone, in sixteen levels two to a
// byte, the structures and for each partial its waveform, pitch, TVF, TVA
// and their envelopes, each weighted by how much of it is heard; for a patch
// or a timbre its bytes but the name. The name and the slot are left out, so
// a renamed copy is the same sound.
std::vector<std::uint8_t> SoundFeatures(RecordKind kind, std::span<const std::uint8_t> bytes);

// How alike two sounds of one kind are by their features: 100 for the same,
// less the further their parameters lie apart, 0 for nothing alike.
double Likeness(RecordKind kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Likeness to one sound, to be measured against many: its features are
// read once.
class LikenessTo {
  public:
    LikenessTo(RecordKind kind, std::span<const std::uint8_t> features);
    double operator()(std::span<const std::uint8_t> other) const;

  private:
    int Distance(std::span<const std::uint8_t> other, std::size_t first, std::size_t last) const;
    double ToneLikeness(std::span<const std::uint8_t> other) const;

    std::vector<std::uint8_t> features_;
    bool tone_ = false;
    // A tone's: for each level, its cost at each of the sixteen levels; for
    // each byte, at each of its 256 values.
    std::vector<std::uint16_t> levelCosts_;
    std::vector<std::uint16_t> pairCosts_;
};

} // namespace varnock
