/*
 * Rewrites a tone with pseudo-random values that follow from the seed, so the same tone and seed
 * give the same result. The first MutateTone works in place; the one with locks runs it on a copy
 * and lets MorphTone go part of the way there. Adding, dropping or reordering a draw shifts the
 * values that later bytes receive.
 */
#include "core/tone/ToneMutation.h"

#include <algorithm>

#include "core/synth/PcmWaveNames.h"
#include "core/tone/ToneMorph.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {

namespace {

constexpr int kChanceDivisor = 5;
constexpr int kStructureCount = static_cast<int>(StructurePcmMask.size());
constexpr int kMuteValues = 1 << kPartialCount;
constexpr int kEnvModeValues = 2;
constexpr int kWaveformValues = 4;

// One step with chance 1/5: the draw that decides always advances the
// generator; an acting step draws the new value below limit.
void MaybeDraw(MutationRandom& random, std::uint8_t& byte, int limit) {
    if (random.Next() % kChanceDivisor == 0) {
        byte = static_cast<std::uint8_t>(random.Next() % limit);
    }
}

void MutatePartial(MutationRandom& random, PartialRecord partial) {
    for (int j = 0; j < kPartialRecordSize; ++j) {
        if (random.Next() % kChanceDivisor != 0) {
            continue;
        }
        // The + 1 lets the maximum itself be drawn. A byte without an entry has used up its
        // deciding draw but stays as it is.
        if (const ToneParameter* entry = ToneParameterAt(ToneParameterForOffset(j))) {
            partial[j] = static_cast<std::uint8_t>(random.Next() % (entry->StoredMaximum() + 1));
        }
    }
    // The loop leaves these two alone, as the parameter table has no entry for them. Four values
    // cover the waveform bit and the bank bit.
    MaybeDraw(random, partial[kPartialWaveform], kWaveformValues);
    MaybeDraw(random, partial[kPartialPcmWave], kPcmBankSize);
}

} // namespace

int MutationRandom::Next() {
    state_ = state_ * 22695477u + 1u;
    // Bits 16 to 30 give 0 to 32767, never negative, so a remainder by limit stays within 0 to
    // limit - 1.
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}

void MutateTone(ToneRecord& tone, std::uint16_t seed) {
    std::ranges::copy(kMutationName, tone.begin() + kToneName);
    MutationRandom random(seed);
    MaybeDraw(random, tone[kToneStructure12], kStructureCount);
    MaybeDraw(random, tone[kToneStructure34], kStructureCount);
    MaybeDraw(random, tone[kTonePartialMute], kMuteValues);
    MaybeDraw(random, tone[kToneEnvMode], kEnvModeValues);
    for (int p = 0; p < kPartialCount; ++p) {
        MutatePartial(random, Partial(tone, p));
    }
}

void MutateTone(ToneRecord& tone, std::uint16_t seed, const ToneLocks& locks, int amount) {
    ToneRecord mutated = tone;
    MutateTone(mutated, seed);
    const int position = std::clamp(amount, 0, kFullMutation) * kMorphEnd / kFullMutation;
    tone = MorphTone(tone, mutated, position, locks);
    // The morph switches the name only from the middle on, so it is written here for smaller
    // amounts too.
    if (!locks.Locked(CommonGroup::Name)) {
        std::ranges::copy(kMutationName, tone.begin() + kToneName);
    }
}

} // namespace varnock
