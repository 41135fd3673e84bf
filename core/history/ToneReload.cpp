/*
 * Works out which tone temporary areas are affected by a write, by testing each written run
 * against the tone references of the parts and of the patch. Base and offsets are made linear
 * first, so that they can be added and compared as plain integers.
 */
#include "core/history/ToneReload.h"

#include "core/instrument/InstrumentMemory.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

// Whether a run from first to last (linear addresses) touches the two
// reference bytes at reference.
bool Touches(std::uint32_t first, std::uint32_t last, std::uint32_t reference) {
    // Both ranges include their ends. With reference 100, a run 101-105 touches, while 90-99 and
    // 102-105 do not.
    return first <= reference + 1 && last >= reference;
}

} // namespace

unsigned ReloadedToneTemps(SynthAddress base, std::span<const ByteRun> runs) {
    const std::uint32_t timbres = LinearAddress(kTimbreTempStart);
    const std::uint32_t patch = LinearAddress(kPatchTempStart);
    unsigned reloaded = 0;
    for (const ByteRun& run : runs) {
        const std::uint32_t first = LinearAddress(OffsetAddress(base, run.offset));
        const std::uint32_t last = first + static_cast<std::uint32_t>(run.length) - 1;
        for (int part = 0; part < kPartCount; ++part) {
            const std::uint32_t reference =
                timbres + part * kTimbreTempRecordSize + kTimbreToneGroup;
            if (Touches(first, last, reference)) {
                // Either reference byte is enough, and a second run on the same reference sets the
                // same bit again without effect.
                reloaded |= 1u << part;
            }
        }
        if (Touches(first, last, patch + kPatchUpperTone)) {
            reloaded |= 1u << kUpperToneTemp;
        }
        if (Touches(first, last, patch + kPatchLowerTone)) {
            reloaded |= 1u << kLowerToneTemp;
        }
    }
    return reloaded;
}

} // namespace varnock
