/*
 * Formats slot labels and tone names into a buffer the caller provides and returns that buffer,
 * holding "?" for an index out of range.
 */
#include "core/synth/SynthMemory.h"

#include <cstdio>
#include <cstring>

namespace varnock {

char* SlotLabel(int slot, char* out) {
    if (slot < 0 || slot >= kMemorySlotCount) {
        std::strcpy(out, "?");
        return out;
    }
    // Slot 127 gives "B88 - 128", nine characters and the terminator, which fills kSlotLabelSize
    // exactly.
    std::snprintf(out, kSlotLabelSize, "%c%d%d - %d", slot < kBankSlotCount ? 'A' : 'B',
                  (slot % kBankSlotCount) / 8 + 1, slot % 8 + 1, slot + 1);
    return out;
}

char* ToneTempName(const SynthMemory& memory, int n, char* out) {
    if (n < 0 || n >= kToneTempCount) {
        std::strcpy(out, "?");
        return out;
    }
    std::memcpy(out, memory.toneTemps[n].data() + kToneName, kToneNameLength);
    out[kToneNameLength] = '\0';
    return out;
}

} // namespace varnock
