/*
 * Finds the packed address of a byte in a tone temporary area by stepping record by record, with a
 * carry after each step.
 */
#include "core/synth/SynthAddress.h"

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

SynthAddress ToneTempAddress(int n, int offset) {
    SynthAddress a = kToneTempStart;
    for (int i = 0; i < n; ++i) {
        a = CarryStep(a + kToneStridePacked);
    }
    return AdvanceAddress(a, offset);
}

SynthAddress PartialAddress(int n, int p, int offset) {
    SynthAddress a = AdvanceAddress(ToneTempAddress(n, 0), kToneCommonSize);
    // A single step of 3 * 58 = 174 would pass the 127 bytes that one carry covers.
    for (int i = 0; i < p; ++i) {
        a = AdvanceAddress(a, kPartialRecordSize);
    }
    return AdvanceAddress(a, offset);
}

} // namespace varnock
