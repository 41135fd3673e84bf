/*
 * Blends two tone records byte by byte at a fader position. A table built once gives each record
 * offset its rule and stored maximum, looked up in the tone parameter table by the byte's place
 * inside its partial; offsets below the partials keep the default, a switch. MorphTone and the two
 * lookup functions read that same table, so a reported rule is the one applied.
 */
#include "core/tone/ToneMorph.h"

#include <algorithm>
#include <array>

#include "core/tone/ToneParameterTable.h"

namespace varnock {

namespace {

struct ByteBlend {
    MorphRule rule = MorphRule::Switch;
    int storedMaximum = 0;
};

ByteBlend BlendOfPartialByte(int offset) {
    // A byte with no entry gets kNoParameter, which ToneParameterAt turns into nullptr, so it
    // switches.
    const ToneParameter* entry = ToneParameterAt(ToneParameterForOffset(offset));
    if (!entry) {
        return {};
    }
    switch (entry->kind) {
    case DisplayKind::Number:
    case DisplayKind::Note:
        return {MorphRule::Interpolate, entry->StoredMaximum()};
    case DisplayKind::BiasPoint:
        return {MorphRule::SameSide, entry->StoredMaximum()};
    default:
        return {};
    }
}

const std::array<ByteBlend, kToneRecordSize>& Blends() {
    static const std::array<ByteBlend, kToneRecordSize> blends = [] {
        std::array<ByteBlend, kToneRecordSize> table{};
        for (int offset = kToneCommonSize; offset < kToneRecordSize; ++offset) {
            table[offset] = BlendOfPartialByte((offset - kToneCommonSize) % kPartialRecordSize);
        }
        return table;
    }();
    return blends;
}

std::uint8_t Interpolate(int a, int b, int position, int storedMaximum) {
    // Adding half of kMorphEnd rounds to nearest: 10 and 21 at position 500 give 16000 / 1000 =
    // 16.
    const int blend = (a * (kMorphEnd - position) + b * position + kMorphEnd / 2) / kMorphEnd;
    return static_cast<std::uint8_t>(std::clamp(blend, 0, storedMaximum));
}

std::uint8_t Blend(const ByteBlend& blend, std::uint8_t a, std::uint8_t b, int position) {
    // The ends return before Interpolate could clamp a stored byte that lies above its maximum.
    if (a == b || position == 0) {
        return a;
    }
    if (position == kMorphEnd) {
        return b;
    }
    // Bias points 60 and 70 lie on opposite sides of 64, so they switch at the middle.
    const bool sameSide = (a < kBiasPointSide) == (b < kBiasPointSide);
    if (blend.rule == MorphRule::Interpolate || (blend.rule == MorphRule::SameSide && sameSide)) {
        return Interpolate(a, b, position, blend.storedMaximum);
    }
    return position >= kMorphMiddle ? b : a;
}

} // namespace

MorphRule MorphRuleOf(int offset) {
    return Blends()[static_cast<std::size_t>(offset)].rule;
}

int MorphMaximumOf(int offset) {
    return Blends()[static_cast<std::size_t>(offset)].storedMaximum;
}

ToneRecord MorphTone(const ToneRecord& a, const ToneRecord& b, int position,
                     const ToneLocks& locks) {
    const int at = std::clamp(position, 0, kMorphEnd);
    const auto& blends = Blends();
    ToneRecord result = a;
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        if (!locks.LocksByte(offset)) {
            result[offset] = Blend(blends[offset], a[offset], b[offset], at);
        }
    }
    return result;
}

} // namespace varnock
