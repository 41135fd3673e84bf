/*
 * Builds the table that ties stretches of the SynthMemory image to instrument addresses.
 * BuildSegments adds the areas group by group through Add, then sorts them by linear address;
 * ImageSegments builds the table on first use and hands out the same one afterwards. History steps
 * store indexes into it, so its order must not change while steps exist.
 */
#include "core/history/ImageMap.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

// The table relies on offsetof, which the language guarantees only for standard-layout types.
static_assert(std::is_standard_layout_v<SynthMemory>);
static_assert(kToneRecordSize <= kSegmentSizeLimit && kSystemAreaSize <= kSegmentSizeLimit);

void Add(std::vector<ImageSegment>& segments, std::size_t offset, int length, SynthAddress address,
         ImageArea area, int index) {
    // The casts narrow silently: a length must fit 16 bits and an index 8, so at most 255.
    segments.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(length),
                        address, area, static_cast<std::uint8_t>(index)});
}

std::vector<ImageSegment> BuildSegments() {
    std::vector<ImageSegment> s;
    Add(s, offsetof(SynthMemory, systemArea), kSystemAreaSize, kSystemAreaStart, ImageArea::System,
        0);
    Add(s, offsetof(SynthMemory, patchTemp), kPatchRecordSize, kPatchTempStart,
        ImageArea::PatchTemp, 0);
    for (int p = 0; p < kPartCount; ++p) {
        Add(s, offsetof(SynthMemory, partTimbres) + sizeof(PartTimbre) * p, kPartTimbreSize,
            TimbreTempAddress(p), ImageArea::PartTimbre, p);
    }
    for (int n = 0; n < kToneTempCount; ++n) {
        Add(s, offsetof(SynthMemory, toneTemps) + sizeof(ToneRecord) * n, kToneRecordSize,
            ToneTempAddress(n, 0), ImageArea::ToneTemp, n);
    }
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        Add(s, offsetof(SynthMemory, timbreMemory) + sizeof(TimbreRef) * slot, sizeof(TimbreRef),
            TimbreMemoryAddress(slot), ImageArea::TimbreMemory, slot);
        const std::size_t patch =
            offsetof(SynthMemory, patchSummaries) + sizeof(PatchSummary) * slot;
        // Only two extracts of a patch record are in the image, so each slot gives two segments
        // with their own offsets inside the record.
        Add(s, patch + offsetof(PatchSummary, toneRefs), 4,
            OffsetAddress(PatchMemoryAddress(slot), kPatchToneRefs), ImageArea::PatchMemoryToneRefs,
            slot);
        Add(s, patch + offsetof(PatchSummary, name), kPatchNameLength,
            OffsetAddress(PatchMemoryAddress(slot), kPatchName), ImageArea::PatchMemoryName, slot);
    }
    for (int slot = 0; slot < kToneMemoryCount; ++slot) {
        Add(s,
            offsetof(SynthMemory, toneNames) +
                sizeof(ToneNameEntry) * (kInternalToneNameFirst + slot),
            kToneNameLength, OffsetAddress(ToneMemoryAddress(slot), kToneName),
            ImageArea::ToneMemoryName, slot);
    }
    // Segments were added by kind, with timbre and patch slots alternating, so the address order
    // has to be made here.
    std::sort(s.begin(), s.end(), [](const ImageSegment& a, const ImageSegment& b) {
        return LinearAddress(a.address) < LinearAddress(b.address);
    });
    return s;
}

} // namespace

std::span<const ImageSegment> ImageSegments() {
    static const std::vector<ImageSegment> segments = BuildSegments();
    return segments;
}

} // namespace varnock
