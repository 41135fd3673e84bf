#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/synth/MemoryMap.h"

namespace varnock {

// A tone: a 14-byte common block and four 58-byte partials.
using ToneRecord = std::array<std::uint8_t, kToneRecordSize>;

constexpr int kToneName = 0;
constexpr int kToneNameLength = 10;
constexpr int kToneStructure12 = 10;
constexpr int kToneStructure34 = 11;
constexpr int kTonePartialMute = 12;
constexpr int kToneEnvMode = 13;
constexpr int kToneCommonSize = 14;
constexpr int kStructureCount = 13; // stored structures 0 to 12

constexpr int kPartialCount = 4;
constexpr int kPartialRecordSize = 58;
// Partial 2 starts at 14 + 58 * 2 = 130. A p of 4 gives 246, the end of the tone, which the last
// assertion compares with the record size.
constexpr int PartialStart(int p) {
    return kToneCommonSize + kPartialRecordSize * p;
}

using PartialRecord = std::span<std::uint8_t, kPartialRecordSize>;
using ConstPartialRecord = std::span<const std::uint8_t, kPartialRecordSize>;

// p must be 0 to 3; it is not checked, and another value would span bytes outside the tone.
inline PartialRecord Partial(ToneRecord& tone, int p) {
    return PartialRecord(tone.data() + PartialStart(p), kPartialRecordSize);
}
inline ConstPartialRecord Partial(const ToneRecord& tone, int p) {
    return ConstPartialRecord(tone.data() + PartialStart(p), kPartialRecordSize);
}

// Partial record layout. The table of tone parameters edits every byte
// except the waveform, the PCM wave and the carried ones.
constexpr int kPartialPitchCoarse = 0;
constexpr int kPartialPitchFine = 1;
constexpr int kPartialPitchKeyFollow = 2;
constexpr int kPartialPitchBender = 3;
constexpr int kPartialWaveform = 4; // waveform bit 0, or PCM bank (> 1 is bank 2)
// Bit 1 of the waveform byte, so it combines with the waveform in bit 0: a byte of 3 is bank 2
// with the waveform bit set.
constexpr std::uint8_t kPcmBank2Waveform = 2;
constexpr int kPartialPcmWave = 5;
constexpr int kPartialPulseWidth = 6;
constexpr int kPartialPwVeloSens = 7;
constexpr int kPartialPEnvDepth = 8;
constexpr int kPartialPEnvVeloSens = 9;
constexpr int kPartialPEnvTimeKeyFollow = 10;
constexpr int kPartialPEnvTime1 = 11;  // times 1 to 4 in a row
constexpr int kPartialPEnvLevel0 = 15; // levels 0 to 2 in a row
constexpr int kPartialPEnvCarried = 18;
// Not kPartialPEnvLevel0 + 3, because the carried byte at 18 lies between level 2 and this one.
constexpr int kPartialPEnvEndLevel = 19;
constexpr int kPartialLfoRate = 20;
constexpr int kPartialLfoDepth = 21;
constexpr int kPartialLfoModSens = 22;
constexpr int kPartialTvfCutoff = 23;
constexpr int kPartialTvfResonance = 24;
constexpr int kPartialTvfKeyFollow = 25;
constexpr int kPartialTvfBiasPoint = 26;
constexpr int kPartialTvfBiasLevel = 27;
constexpr int kPartialTvfEnvDepth = 28;
constexpr int kPartialTvfEnvVeloSens = 29;
constexpr int kPartialTvfEnvDepthKeyFollow = 30;
constexpr int kPartialTvfEnvTimeKeyFollow = 31;
constexpr int kPartialTvfEnvTime1 = 32; // times 1 to 3 in a row
constexpr int kPartialTvfEnvCarried = 35;
// Unlike the pitch envelope's, this fourth time does not follow the third: the carried byte at 35
// comes between, so it needs its own offset.
constexpr int kPartialTvfEnvTime4 = 36;
constexpr int kPartialTvfEnvLevel1 = 37;
constexpr int kPartialTvfEnvLevel2 = 38;
constexpr int kPartialTvfEnvLevelCarried = 39;
constexpr int kPartialTvfEnvSustainLevel = 40;
constexpr int kPartialTvaLevel = 41;
constexpr int kPartialTvaVeloSens = 42;
constexpr int kPartialTvaBiasPoint1 = 43;
constexpr int kPartialTvaBiasLevel1 = 44;
constexpr int kPartialTvaBiasPoint2 = 45;
constexpr int kPartialTvaBiasLevel2 = 46;
constexpr int kPartialTvaEnvTimeKeyFollow = 47;
constexpr int kPartialTvaEnvTimeVeloFollow = 48;
constexpr int kPartialTvaEnvTime1 = 49; // times 1 to 3 in a row
constexpr int kPartialTvaEnvCarried = 52;
constexpr int kPartialTvaEnvTime4 = 53;
constexpr int kPartialTvaEnvLevel1 = 54;
constexpr int kPartialTvaEnvLevel2 = 55;
constexpr int kPartialTvaEnvLevelCarried = 56;
constexpr int kPartialTvaEnvSustainLevel = 57;
static_assert(kPartialTvaEnvSustainLevel == kPartialRecordSize - 1);

static_assert(PartialStart(kPartialCount) == kToneRecordSize);

// A partial that plays its key as it is: pitch, bias points and envelopes at
// their centres, filter open, full level. Callers change only what they need.
inline void SetPlainPartial(PartialRecord partial) {
    partial[kPartialPitchCoarse] = 36;
    partial[kPartialPitchFine] = 50;
    partial[kPartialPitchKeyFollow] = 11;
    partial[kPartialPwVeloSens] = 7;
    for (int i = 0; i < 3; ++i) {
        partial[kPartialPEnvLevel0 + i] = 50;
    }
    partial[kPartialPEnvEndLevel] = 50;
    partial[kPartialTvfCutoff] = 100;
    partial[kPartialTvfKeyFollow] = 3;
    partial[kPartialTvfBiasPoint] = 64;
    partial[kPartialTvfBiasLevel] = 7;
    partial[kPartialTvfEnvLevel1] = 100;
    partial[kPartialTvfEnvLevel2] = 100;
    partial[kPartialTvfEnvSustainLevel] = 100;
    partial[kPartialTvaLevel] = 100;
    partial[kPartialTvaVeloSens] = 50;
    partial[kPartialTvaBiasPoint1] = 64;
    partial[kPartialTvaBiasLevel1] = 12;
    partial[kPartialTvaBiasPoint2] = 64;
    partial[kPartialTvaBiasLevel2] = 12;
    partial[kPartialTvaEnvLevel1] = 100;
    partial[kPartialTvaEnvLevel2] = 100;
    partial[kPartialTvaEnvSustainLevel] = 100;
}

} // namespace varnock
