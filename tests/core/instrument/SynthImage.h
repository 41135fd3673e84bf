/*
 * Compares the program's SynthMemory with the memory of a VirtualD10. The checks do not stop at
 * the first failure, so one call can report several places that differ. System area, part timbres
 * and temporary tones are compared byte by byte, timbre and patch slots only by what the image
 * keeps of them. The patch checks come last because an instrument without a patch area ends the
 * function before them.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/instrument/VirtualD10.h"
#include "core/synth/SynthMemory.h"

namespace varnock::testsupport {

// Every member of the program's image against the instrument's memory it
// mirrors, area by area, so a mismatch names its place.
inline void ExpectImageOf(VirtualD10& instrument, const SynthMemory& image) {
    InstrumentMemory& memory = instrument.Memory();
    // Both sides must have at least n elements, as nothing here checks their sizes.
    const auto same = [](auto a, auto b, std::size_t n) {
        return std::equal(a, a + static_cast<std::ptrdiff_t>(n), b);
    };
    EXPECT_TRUE(same(image.systemArea.begin(), memory.Bytes(InstrumentArea::System).begin(),
                     kSystemAreaSize))
        << "system area";
    for (int p = 0; p < kPartCount; ++p) {
        EXPECT_TRUE(
            same(image.partTimbres[p].bytes.begin(), memory.PartTimbre(p).begin(), kPartTimbreSize))
            << "part timbre " << p;
    }
    for (int n = 0; n < kToneTempCount; ++n) {
        EXPECT_TRUE(same(image.toneTemps[n].begin(), memory.ToneTemp(n).begin(), kToneRecordSize))
            << "tone temporary area " << n;
    }
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        const auto timbre = memory.TimbreSlot(slot);
        EXPECT_EQ(image.timbreMemory[slot].toneGroup, timbre[0]) << "timbre " << slot;
        EXPECT_EQ(image.timbreMemory[slot].toneNumber, timbre[1]) << "timbre " << slot;
    }
    for (int t = 0; t < kToneMemoryCount; ++t) {
        // The image's name is read up to its terminating zero, the memory's by fixed length, so
        // padding blanks must be present in both.
        EXPECT_EQ(std::string(image.toneNames[kInternalToneNameFirst + t].data()),
                  std::string(memory.Tone(kGroupI, t).begin(),
                              memory.Tone(kGroupI, t).begin() + kToneNameLength))
            << "memory tone name " << t;
    }
    // Checks that hold for every instrument belong above this return.
    if (!instrument.PatchAreaPresent()) {
        return;
    }
    EXPECT_TRUE(same(image.patchTemp.begin(), memory.Bytes(InstrumentArea::PatchTemp).begin(),
                     kPatchRecordSize))
        << "patch temporary area";
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        const auto patch = memory.PatchSlot(slot);
        const PatchSummary& summary = image.patchSummaries[slot];
        // The four bytes are two tone references of group and number each.
        EXPECT_TRUE(same(summary.toneRefs.begin(), patch.begin() + kPatchToneRefs, 4))
            << "patch " << slot;
        EXPECT_EQ(
            std::string(summary.name.data()),
            std::string(patch.begin() + kPatchName, patch.begin() + kPatchName + kPatchNameLength))
            << "patch " << slot;
    }
}

} // namespace varnock::testsupport
