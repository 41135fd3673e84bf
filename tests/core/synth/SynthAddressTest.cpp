/*
 * Checks the address arithmetic of the instrument's memory map and the initial state of a
 * SynthMemory. An address is three bytes of seven bits each, so offsets are added on a linear
 * count and packed again, with a carry at 128 instead of 256. Fixed examples pin the map down, and
 * loops then compare the address functions with LinearAddress and PackedAddress over whole ranges.
 * The remaining tests cover slot labels, built-in names and the name of a temporary tone.
 */
#include <gtest/gtest.h>

#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

struct AddressCase {
    const char* what;
    SynthAddress got;
    SynthAddress expected;
};

TEST(SynthAddress, MapExamples) {
    // Tone areas are 246 bytes apart: 246 = 1 * 128 + 118 gives 0x040176 for the second. Partial 4
    // of area 8 starts at 7 * 246 + 14 + 3 * 58 = 1910 = 14 * 128 + 118, hence 0x040E76.
    const AddressCase cases[] = {
        {"tone temp 1", ToneTempAddress(0, 0), 0x040000},
        {"tone temp 2", ToneTempAddress(1, 0), 0x040176},
        {"tone temp 8", ToneTempAddress(7, 0), 0x040D3A},
        {"partial 1 of area 1", PartialAddress(0, 0, 0), 0x04000E},
        {"partial 4 of area 8", PartialAddress(7, 3, 0), 0x040E76},
        {"carry", AdvanceAddress(0x03007F, 1), 0x030100},
        {"patch slot 64", PatchMemoryAddress(64), 0x071300},
        {"patch slot 127", PatchMemoryAddress(127), 0x07255A},
        {"timbre slot 64", TimbreMemoryAddress(64), 0x050400},
        {"tone memory 63", ToneMemoryAddress(63), 0x087E00},
        {"tone memory 32", ToneMemoryAddress(32), kToneMemoryBankB},
        {"timbre temp part 8", TimbreTempAddress(7), 0x030070},
        {"tone write request 3", ToneWriteRequestAddress(3), 0x400006},
        {"timbre write request 8", TimbreWriteRequestAddress(7), 0x40010E},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    // The last byte of area 8 needs offsets past 127, so step there in two moves.
    EXPECT_EQ(AdvanceAddress(ToneTempAddress(7, 127), 118), 0x040F2F);
    // 64 patches of 38 bytes are 2432 = 19 * 128, so bank B starts on a full step at 0x071300.
    EXPECT_EQ(OffsetAddress(kPatchMemoryStart, 64 * 38), kPatchMemoryBankB);
    EXPECT_EQ(OffsetAddress(kTimbreMemoryStart, 128 * 8 - 1), 0x05077F);
    // The last patch byte is 4863 = 37 * 128 + 127, which packs to 0x25 and 0x7F.
    EXPECT_EQ(OffsetAddress(kPatchMemoryStart, 128 * 38 - 1), 0x07257F);
}

TEST(SynthAddress, ToneAddressesAreThePackedLinearIndex) {
    for (int n = 0; n < kToneTempCount; ++n) {
        for (int offset = 0; offset < 128; ++offset) {
            const std::uint32_t linear = LinearAddress(kToneTempStart) + 246u * n + offset;
            ASSERT_EQ(ToneTempAddress(n, offset), PackedAddress(linear)) << n << "/" << offset;
        }
        // 14 common bytes and four partials of 58 add up to 246, so the partials end exactly where
        // the next area begins.
        for (int p = 0; p < 4; ++p) {
            for (int offset = 0; offset < 58; ++offset) {
                ASSERT_EQ(
                    PartialAddress(n, p, offset),
                    PackedAddress(LinearAddress(kToneTempStart) + 246u * n + 14 + 58 * p + offset));
            }
        }
    }
}

TEST(SynthAddress, AdvanceKeepsEveryByteSevenBit) {
    // Three starts sit at or just before 0x7F, where the first steps must carry; the other starts
    // at zero and must not carry within 127 steps.
    for (SynthAddress a : {0x03007Fu, 0x030000u, 0x04017Fu, 0x07007Eu}) {
        for (int count = 0; count < 128; ++count) {
            const SynthAddress b = AdvanceAddress(a, count);
            // The mask holds the top bit of each of the three bytes, which must stay clear in a
            // valid address.
            ASSERT_EQ(b & 0x808080u, 0u);
            ASSERT_EQ(LinearAddress(b), LinearAddress(a) + count);
        }
    }
}

TEST(SlotLabel, Examples) {
    const std::pair<int, const char*> cases[] = {
        {0, "A11 - 1"},     {8, "A21 - 9"}, {63, "A88 - 64"}, {64, "B11 - 65"},
        {127, "B88 - 128"}, {128, "?"},     {-1, "?"},
    };
    for (const auto& [slot, label] : cases) {
        // The longest label, "B88 - 128", takes nine characters plus the terminator, so ten bytes
        // just suffice.
        char out[10];
        EXPECT_STREQ(SlotLabel(slot, out), label) << slot;
    }
}

TEST(SynthMemory, StartsZeroedWithBuiltInNames) {
    SynthMemory memory;
    for (auto b : memory.systemArea) {
        ASSERT_EQ(b, 0);
    }
    for (const auto& tone : memory.toneTemps) {
        for (auto b : tone) {
            ASSERT_EQ(b, 0);
        }
    }
    EXPECT_EQ(ToneName(memory.toneNames, 0, 0), "AcouPiano1");
    EXPECT_EQ(ToneName(memory.toneNames, 2, 5), "");
}

TEST(SynthMemory, ToneTempNameCopiesTenCharacters) {
    SynthMemory memory;
    const char name[] = "Brass Lead";
    std::copy(name, name + 10, memory.toneTemps[2].begin());
    // The byte right after the name is not zero, so the copy must stop by count and add its own
    // terminator in out[10].
    memory.toneTemps[2][10] = 'X';
    char out[11];
    EXPECT_STREQ(ToneTempName(memory, 2, out), "Brass Lead");
    // Temporary tones have indexes 0 to 7; 8 is the first one outside.
    EXPECT_STREQ(ToneTempName(memory, 8, out), "?");
}

} // namespace
} // namespace varnock
