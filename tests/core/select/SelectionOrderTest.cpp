/*
 * Checks CompareNames and the orders built on it for patches, timbre slots and tones. An order is
 * a list of slot numbers sorted by name. The tests first make sure that it holds each slot exactly
 * once, then compare names, either against a known start of the list or neighbour by neighbour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/select/SelectionOrder.h"
#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

struct NameCase {
    const char* a;
    const char* b;
    std::size_t limit;
    int sign;
};

TEST(CompareNames, CaseFoldsLettersOnlyAndShorterNamesComeFirst) {
    // '[' and '{' differ by the same 0x20 as a letter's two cases, so folding by that bit alone
    // would make them equal. 0xE0 sorts after 'Z' only when bytes compare as unsigned. "SameHead"
    // is 8 characters long, so a limit of 8 hides the difference.
    const NameCase cases[] = {
        {"Piano 1", "PIANO 1", 11, 0},
        {"alpha", "BETA", 11, -1},
        {"beta", "ALPHA", 11, 1},
        {"AB", "ABC", 11, -1},
        {"ABC", "AB", 11, 1},
        {"a[", "A{", 11, -1},               // '[' < '{' : no folding outside a-z
        {"\xE0", "Z", 11, 1},               // unsigned bytes
        {"SameHead-x", "SameHead-y", 8, 0}, // nothing beyond the limit counts
        {"", "", 11, 0},
    };
    for (const NameCase& c : cases) {
        const int result = CompareNames(c.a, c.b, c.limit);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

void SetPatchName(SynthMemory& memory, int slot, const char* name) {
    auto& stored = memory.patchSummaries[static_cast<std::size_t>(slot)].name;
    // Clears the old name first, since strncpy adds no zero byte when the name fills the whole
    // length.
    stored.fill(0);
    std::strncpy(stored.data(), name, kPatchNameLength);
}

// The four-iterator form also compares the lengths, so a missing, doubled or extra slot fails.
bool IsPermutation(const std::vector<std::uint16_t>& order, int count) {
    std::vector<std::uint16_t> all(static_cast<std::size_t>(count));
    std::iota(all.begin(), all.end(), std::uint16_t{0});
    return std::is_permutation(order.begin(), order.end(), all.begin(), all.end());
}

TEST(NameOrder, PatchesSortLowerCaseAmongUpperCase) {
    SynthMemory memory;
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        SetPatchName(memory, slot, "Zz Filler");
    }
    SetPatchName(memory, 5, "Gamma Strings");
    SetPatchName(memory, 9, "beta brass");
    SetPatchName(memory, 3, "Alpha Pad");
    SetPatchName(memory, 100, "BETA BRASS 2");

    const auto order = PatchNameOrder(memory);
    ASSERT_TRUE(IsPermutation(order, kMemorySlotCount));
    // "beta brass" comes before the longer "BETA BRASS 2", and both stand between Alpha and Gamma
    // whatever their case; the fillers follow.
    EXPECT_EQ((std::vector<std::uint16_t>(order.begin(), order.begin() + 4)),
              (std::vector<std::uint16_t>{3, 9, 100, 5}));
}

TEST(NameOrder, TimbreSlotsSortByTheirTonesNames) {
    SynthMemory memory;
    // Every slot on "r" tone 0 but three, which use tones of other groups.
    for (TimbreRef& ref : memory.timbreMemory) {
        ref = {3, 0};
    }
    memory.timbreMemory[7] = {0, 0};
    memory.timbreMemory[64] = {1, 0};
    memory.timbreMemory[20] = {0, 0};
    const auto order = TimbreNameOrder(memory);
    ASSERT_TRUE(IsPermutation(order, kMemorySlotCount));
    for (std::size_t i = 1; i < order.size(); ++i) {
        const auto name = [&](std::uint16_t slot) {
            const TimbreRef& r = memory.timbreMemory[slot];
            // Needs no range check, as the slots above refer only to tones 0, 64 and 192.
            return memory.toneNames[static_cast<std::size_t>(r.toneGroup * 64 + r.toneNumber)]
                .data();
        };
        // Slots that share a tone have equal names, so neighbours may compare as 0.
        EXPECT_LE(CompareNames(name(order[i - 1]), name(order[i]), 11), 0) << i;
    }
}

TEST(NameOrder, TimbreSlotWithAToneOutOfRangeStillSorts) {
    SynthMemory memory;
    // 9 * 64 + 99 is 675, past the end of the tone table; the slot must still appear in the order.
    memory.timbreMemory[0] = {9, 99};
    EXPECT_TRUE(IsPermutation(TimbreNameOrder(memory), kMemorySlotCount));
}

TEST(NameOrder, TheToneTableSortsByNameIgnoringCase) {
    SynthMemory memory;
    // Without case folding, a name in small letters would sort behind those that begin with a
    // capital.
    SetInternalToneName(memory.toneNames, 0, "aaaaaaaaaa");
    SetInternalToneName(memory.toneNames, 1, "zzzzzzzzzz");
    const auto order = ToneNameOrder(memory);
    ASSERT_TRUE(IsPermutation(order, kToneNameCount));
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LE(CompareNames(memory.toneNames[order[i - 1]].data(),
                               memory.toneNames[order[i]].data(), 11),
                  0)
            << i;
    }
}

} // namespace
} // namespace varnock
