/*
 * Turns part, slot and area numbers into instrument addresses, without checking their range.
 * Offsets counted in plain bytes go through OffsetAddress; strides already in address form are
 * added directly.
 */
#include "core/synth/MemoryMap.h"

namespace varnock {

SynthAddress TimbreTempAddress(int part) {
    return OffsetAddress(kTimbreTempStart,
                         static_cast<std::uint32_t>(part * kTimbreTempRecordSize));
}

SynthAddress PatchMemoryAddress(int slot) {
    // Slot 64 lies 64 * 38 = 2432 bytes on, which is 19 * 128 and so gives 0x071300, the start of
    // bank B.
    return OffsetAddress(kPatchMemoryStart, static_cast<std::uint32_t>(slot * kPatchRecordSize));
}

SynthAddress TimbreMemoryAddress(int slot) {
    return OffsetAddress(kTimbreMemoryStart,
                         static_cast<std::uint32_t>(slot * kTimbreMemoryRecordSize));
}

SynthAddress ToneMemoryAddress(int tone) {
    // Plain addition is enough: tone 63 gives 0x087E00, and no address byte passes 0x7F.
    return kToneMemoryStart + static_cast<SynthAddress>(tone) * kToneMemoryStridePacked;
}

SynthAddress ToneWriteRequestAddress(int n) {
    return kWriteRequestTone + static_cast<SynthAddress>(2 * n);
}

SynthAddress TimbreWriteRequestAddress(int part) {
    return kWriteRequestTimbre + static_cast<SynthAddress>(2 * part);
}

} // namespace varnock
