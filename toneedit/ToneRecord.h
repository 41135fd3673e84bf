#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "synth/MemoryMap.h"

namespace varnock {

// A tone: a 14-byte common block and four 58-byte partials.
using ToneRecord = std::array<std::uint8_t, kToneRecordSize>;

constexpr int kToneName = 0;
constexpr int kToneNameSize = 10;
constexpr int kToneStructure12 = 10;
constexpr int kToneStructure34 = 11;
constexpr int kTonePartialMute = 12;
constexpr int kToneEnvMode = 13;
constexpr int kToneCommonSize = 14;

constexpr int kPartialCount = 4;
constexpr int kPartialRecordSize = 58;
constexpr int PartialStart(int p) { return kToneCommonSize + kPartialRecordSize * p; }

using PartialRecord = std::span<std::uint8_t, kPartialRecordSize>;
using ConstPartialRecord = std::span<const std::uint8_t, kPartialRecordSize>;

inline PartialRecord Partial(ToneRecord& tone, int p) {
    return PartialRecord(tone.data() + PartialStart(p), kPartialRecordSize);
}
inline ConstPartialRecord Partial(const ToneRecord& tone, int p) {
    return ConstPartialRecord(tone.data() + PartialStart(p), kPartialRecordSize);
}

// Partial bytes that no table entry edits.
constexpr int kPartialWaveform = 4; // waveform bit 0, or PCM bank (> 1 is bank 2)
constexpr int kPartialPcmWave = 5;

static_assert(PartialStart(kPartialCount) == kToneRecordSize);

} // namespace varnock
