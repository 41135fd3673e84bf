/*
 * Checks the text lines that describe timbres, tones, patches and parts for selection. Lines for
 * memory slots look names up in a SynthMemory that the test fills in part, while the label
 * functions get name and number directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/select/SelectionLines.h"
#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

std::string Name(const SynthMemory& memory, int tone) {
    return memory.toneNames[static_cast<std::size_t>(tone)].data();
}

TEST(SelectionLines, TimbreSlotLinesNameTheToneAndTheSlotWithoutItsNumber) {
    // A timbre's tone index is group * 64 + number, so {1, 63} is tone 127 and {3, 2} is tone 194.
    // Group 7 would give 449, beyond the table, and shows as "?".
    SynthMemory memory;
    memory.timbreMemory[0] = {0, 5};
    memory.timbreMemory[127] = {1, 63};
    memory.timbreMemory[70] = {3, 2};
    memory.timbreMemory[1] = {7, 1}; // a tone group the instrument does not have
    EXPECT_EQ(TimbreSlotLine(memory, 0), Name(memory, 5) + "   (A11)");
    EXPECT_EQ(TimbreSlotLine(memory, 127), Name(memory, 127) + "   (B88)");
    EXPECT_EQ(TimbreSlotLine(memory, 70), Name(memory, 194) + "   (B17)");
    EXPECT_EQ(TimbreSlotLine(memory, 1), "?   (A12)");
}

TEST(SelectionLines, PartLinesAndLabels) {
    EXPECT_EQ(PartTimbreLine(0), "PART 1 TIMBRE");
    EXPECT_EQ(PartTimbreLine(7), "PART 8 TIMBRE");
    EXPECT_EQ(PartToneLine(2), "PART 3 TONE");
    // Slot 70 is 64 + 6: bank B, first row, seventh place. Tone 132 is 2 * 64 + 4, the fifth of
    // group i. Trailing blanks of a name stay in front of the two that separate it.
    EXPECT_EQ(ChoiceLabel("Brass Sect", 70), "Brass Sect  (B17 - 71)");
    EXPECT_EQ(ChoiceLabel("Piano", 0), "Piano  (A11 - 1)");
    EXPECT_EQ(ToneChoiceLabel("Tone Name ", 132), "Tone Name   (i05 - 133)");
    EXPECT_EQ(ToneChoiceLabel("x", 0), "x  (a01 - 1)");
    EXPECT_EQ(ToneChoiceLabel("x", 255), "x  (r64 - 256)");
}

TEST(SelectionLines, NamesStopAtTheirLengthOrAZeroByte) {
    SynthMemory memory;
    auto& name = memory.patchSummaries[4].name;
    std::memcpy(name.data(), "Sixteen Chars!!!", 16);
    EXPECT_EQ(PatchLine(memory, 4), "Sixteen Chars!!!");
    // The zero byte ends the name, although "junk" and the end of the longer name still follow it.
    std::memcpy(name.data(), "Short\0junk", 10);
    EXPECT_EQ(PatchLine(memory, 4), "Short");
    EXPECT_EQ(ToneLine(memory, 0).size(), 10u);

    // X and Y lie behind the ten name bytes and must not show up.
    const std::uint8_t record[12] = {'L', 'i', 'b', ' ', 'T', 'o', 'n', 'e', ' ', '1', 'X', 'Y'};
    EXPECT_EQ(LibraryToneLine(record), "Lib Tone 1");
    const std::uint8_t shortName[10] = {'A', 'b', 0, 'c'};
    EXPECT_EQ(LibraryToneLine(shortName), "Ab");
}

} // namespace
} // namespace varnock
