#include "core/synth/SynthAddress.h"

#include "core/synth/MemoryMap.h"

namespace varnock {

SynthAddress ToneTempAddress(int n, int offset) {
    SynthAddress a = kToneTempStart;
    for (int i = 0; i < n; ++i) {
        a = CarryStep(a + kToneStridePacked);
    }
    return AdvanceAddress(a, offset);
}

SynthAddress PartialAddress(int n, int p, int offset) {
    constexpr int kCommonSize = 14;
    constexpr int kPartialSize = 58;
    SynthAddress a = AdvanceAddress(ToneTempAddress(n, 0), kCommonSize);
    for (int i = 0; i < p; ++i) {
        a = AdvanceAddress(a, kPartialSize);
    }
    return AdvanceAddress(a, offset);
}

} // namespace varnock
