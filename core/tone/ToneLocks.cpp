/*
 * Keeps one lock bit for each group of tone bytes and finds the group a byte falls in. The three
 * common groups take the first bits, followed by seven for each partial. LocksByte leads from a
 * tone offset to its bit, through GroupOfPartialByte for the partials.
 */
#include "core/tone/ToneLocks.h"

namespace varnock {

namespace {

// The first byte of each group after the first, in record order.
struct GroupStart {
    int offset;
    PartialGroup group;
};
// Must stay in ascending order, as the last start at or below an offset wins. Pitch returns at
// kPartialLfoRate, so the LFO bytes 20 to 22 share a lock with bytes 0 to 3.
constexpr GroupStart kGroupStarts[] = {{kPartialWaveform, PartialGroup::Wave},
                                       {kPartialPEnvDepth, PartialGroup::PitchEnv},
                                       {kPartialLfoRate, PartialGroup::Pitch},
                                       {kPartialTvfCutoff, PartialGroup::Tvf},
                                       {kPartialTvfEnvDepth, PartialGroup::TvfEnv},
                                       {kPartialTvaLevel, PartialGroup::Tva},
                                       {kPartialTvaEnvTimeKeyFollow, PartialGroup::TvaEnv}};

} // namespace

// Byte 30 passes the starts 4, 8, 20, 23 and 28 but not 41, so it ends as TvfEnv.
PartialGroup GroupOfPartialByte(int offset) {
    PartialGroup group = PartialGroup::Pitch;
    for (const GroupStart& start : kGroupStarts) {
        if (offset >= start.offset) {
            group = start.group;
        }
    }
    return group;
}

// Tva of partial 1 is bit 3 + 1 * 7 + 5 = 15.
int ToneLocks::Bit(int partial, PartialGroup group) {
    return kCommonGroupCount + partial * kPartialGroupCount + static_cast<int>(group);
}

void ToneLocks::Set(CommonGroup group, bool locked) {
    bits_.set(static_cast<std::size_t>(group), locked);
}

void ToneLocks::Set(int partial, PartialGroup group, bool locked) {
    bits_.set(static_cast<std::size_t>(Bit(partial, group)), locked);
}

bool ToneLocks::Locked(CommonGroup group) const {
    return bits_.test(static_cast<std::size_t>(group));
}

bool ToneLocks::Locked(int partial, PartialGroup group) const {
    return bits_.test(static_cast<std::size_t>(Bit(partial, group)));
}

bool ToneLocks::LocksByte(int offset) const {
    if (offset < kToneNameSize) {
        return Locked(CommonGroup::Name);
    }
    // Tested before the range below, which would otherwise count the mute byte as Structure.
    if (offset == kTonePartialMute) {
        return Locked(CommonGroup::PartialMute);
    }
    if (offset < kToneCommonSize) {
        return Locked(CommonGroup::Structure);
    }
    // Offset 130 is 116 into the partials: partial 2, byte 0.
    const int inTone = offset - kToneCommonSize;
    return Locked(inTone / kPartialRecordSize, GroupOfPartialByte(inTone % kPartialRecordSize));
}

} // namespace varnock
