#pragma once

#include <bitset>

#include "core/synth/ToneRecord.h"

namespace varnock {

// The groups of a partial's bytes a lock can hold, in the order the editor
// shows them.
enum class PartialGroup : int { Pitch, Wave, PitchEnv, Tvf, TvfEnv, Tva, TvaEnv };
constexpr int kPartialGroupCount = 7;

// The groups of the common block. Structure also holds the envelope mode,
// the other byte that decides how the partials are put together.
enum class CommonGroup : int { Structure, PartialMute, Name };
constexpr int kCommonGroupCount = 3;

// The group a partial byte (0-57) belongs to; carried bytes go with the
// envelope whose bytes surround them.
PartialGroup GroupOfPartialByte(int offset);

// Which groups of a tone keep their first tone's values when the tone is
// blended or mutated. Nothing is locked at first.
class ToneLocks {
  public:
    void Set(CommonGroup group, bool locked);
    void Set(int partial, PartialGroup group, bool locked);
    bool Locked(CommonGroup group) const;
    bool Locked(int partial, PartialGroup group) const;
    // Whether the tone byte at offset (0-245) lies in a locked group.
    bool LocksByte(int offset) const;
    bool None() const { return bits_.none(); }

  private:
    static int Bit(int partial, PartialGroup group);

    std::bitset<kCommonGroupCount + kPartialCount * kPartialGroupCount> bits_;
};

} // namespace varnock
