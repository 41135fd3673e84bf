/*
 * Checks the one-line text that RecordText gives for a block of instrument memory, from its
 * address, its size and, when given, its bytes. Two helpers build zero-filled records that hold a
 * name or a tone choice, and a table pairs such records with the expected wording. A second test
 * passes a tone name table, so that a timbre's memory tone is shown by name as well as by slot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/library/RecordText.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

// size bytes with text written from offset on.
Bytes Named(std::size_t size, std::size_t offset, const std::string& text) {
    // The text must fit: offset plus its length may not exceed size, because std::copy does not
    // check the end of data.
    Bytes data(size, 0);
    std::copy(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    return data;
}

Bytes TimbreRecord(std::size_t size, std::uint8_t group, std::uint8_t number) {
    Bytes data(size, 0);
    data[kTimbreToneGroup] = group;
    data[kTimbreToneNumber] = number;
    return data;
}

struct Case {
    const char* what;
    SynthAddress address;
    Bytes data;
    std::string expected;
};

TEST(RecordText, NamesSlotsAndRecords) {
    // Slots count from 0 in the address helpers and from 1 in the text: patch 65 is 64 + 1, so
    // bank B, second slot, B12 - 66. A cut record still counts, as 256 bytes at 38 a patch reach
    // into the seventh. A block that overruns its area stops at the last slot: 1024 bytes from
    // tone 62 end at i64.
    const Case cases[] = {
        {"a tone memory slot as the instrument dumps it", ToneMemoryAddress(4),
         Named(256, 0, "TouchPiano"), "Tone memory i05 TouchPiano"},
        {"a tone record, trailing blanks left out", ToneMemoryAddress(63),
         Named(246, 0, "Airport   "), "Tone memory i64 Airport"},
        {"a tone temporary area", ToneTempAddress(2, 0), Named(246, 0, "Fretless  "),
         "Tone temp 3 Fretless"},
        {"one byte inside a partial", ToneTempAddress(7, 100), Bytes(1, 5), "Tone temp 8"},
        {"a patch memory slot", PatchMemoryAddress(65), Named(38, kPatchName, "Brass Section"),
         "Patch memory B12 - 66 Brass Section"},
        {"the patch temporary area", kPatchTempStart, Named(38, kPatchName, "Live Set"),
         "Patch temp Live Set"},
        {"a part's timbre on a preset tone", TimbreTempAddress(2), TimbreRecord(16, kGroupA, 4),
         "Timbre temp 3 a05 ElecPiano1"},
        {"a timbre memory slot on a memory tone", TimbreMemoryAddress(0),
         TimbreRecord(8, kGroupI, 4), "Timbre memory A11 - 1 i05"},
        {"a block of patches, the last one cut", kPatchMemoryStart, Bytes(256, 0),
         "Patch memory A11 - 1 to A17 - 7"},
        {"a bank of timbres", kTimbreMemoryBankB, Bytes(512, 0),
         "Timbre memory B11 - 65 to B88 - 128"},
        {"more than the area holds", ToneMemoryAddress(62), Bytes(1024, 0),
         "Tone memory i63 to i64"},
        {"the system area", kSystemAreaStart, Bytes(50, 0), ""},
        {"outside the known areas", 0x090000, Bytes(256, 0), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordText(c.address, static_cast<std::uint32_t>(c.data.size()), c.data.data()),
                  c.expected)
            << c.what;
    }
}

TEST(RecordText, MemoryTonesAreNamedFromTheImagesNames) {
    ToneNameTable names{};
    InitToneNames(names);
    // Index 4 is the slot shown as i05, the one the timbre record below refers to.
    SetInternalToneName(names, 4, "MyPiano   ");
    const Bytes timbre = TimbreRecord(8, kGroupI, 4);
    EXPECT_EQ(RecordText(TimbreMemoryAddress(1), 8, timbre.data(), &names),
              "Timbre memory A12 - 2 i05 MyPiano");
    EXPECT_EQ(RecordText(ToneMemoryAddress(4), 256, nullptr), "Tone memory i05")
        << "no data, no name";
}

} // namespace
} // namespace varnock
