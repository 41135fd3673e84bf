/*
 * Feeds data sets to ClassifyDataSet and checks its three results: the kind it returns, the line
 * it shows and the entry it appends to the library. The address alone decides the kind; address,
 * length and contents together decide the line. DataSetKind is also tested by itself at the edges
 * of the address ranges.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/library/ClassifyDataSet.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

// Lays the name over ramp bytes without its closing zero, so a reader that ignores the field's
// fixed width would run on into the ramp.
Bytes Named(std::size_t length, int nameAt, const char* name) {
    Bytes data = Ramp(length);
    std::memcpy(data.data() + nameAt, name, std::strlen(name));
    return data;
}

struct LineCase {
    SynthAddress address;
    Bytes data;
    std::string line;
    std::int16_t kind;
};

TEST(ClassifyDataSet, BuildsEachLineAndKind) {
    // The first byte picks the group letter and the second counts from 0: 1 and 5 give b6. Group 7
    // has no letter and shows as a question mark.
    Bytes timbre{1, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes oddTimbre{7, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes shortName = Named(38, 21, "Organ");
    // A zero inside the name field ends the name early, here after "Organ".
    shortName[21 + 5] = 0;
    Bytes shortTone = Named(246, 0, "Warm");
    shortTone[4] = 0;
    // Records of a known size show their name; other sizes show "Msg" and the decimal length,
    // while system data shows its length in hex. A tone of 256 bytes counts as a record only at
    // the start of a memory slot. Slots lie 0x200 apart, so slot 64 starts at 0x80000 + 63 * 0x200
    // = 0x87E00; 0x80100 falls inside a slot and 0x88000 past the last.
    const LineCase cases[] = {
        {0x030400, Named(38, 21, "Brass Sect 1    "), "Patch temp @ 0x30400: Brass Sect 1    ",
         0x20},
        {0x070130, shortName, "Patch mem @ 0x70130: Organ", 0x04},
        {0x030020, Ramp(16), "Timbre temp  Msg @ 0x30020 : 16", 0x40},
        {0x100000, Ramp(50), "System @ 0x100000 : 0x32", 0x08},
        {0x100016, Ramp(1), "System @ 0x100016 : 0x1", 0x08},
        {0x050010, timbre, "Timbre mem @ 0x50010: b6", 0x02},
        {0x030000, oddTimbre, "Timbre temp @ 0x30000: ?1", 0x40},
        {0x084200, Named(246, 0, "Fantasia  "), "Tone mem  @ 0x84200: Fantasia  ", 0x01},
        {0x040176, shortTone, "Tone temp  @ 0x40176: Warm", 0x10},
        // Tone memory slots as the instrument dumps them: record and reserved bytes.
        {0x080000, Named(256, 0, "Slot One  "), "Tone mem  @ 0x80000: Slot One  ", 0x01},
        {0x087E00, Named(256, 0, "Slot 64   "), "Tone mem  @ 0x87e00: Slot 64   ", 0x01},
        {0x080100, Named(256, 0, "Off Slot  "), "Tone mem  Msg @ 0x80100 : 256", 0x01},
        {0x088000, Named(256, 0, "Past Slots"), "Tone mem  Msg @ 0x88000 : 256", 0x01},
        {0x080000, Named(255, 0, "Too Short "), "Tone mem  Msg @ 0x80000 : 255", 0x01},
        {0x040000, Named(256, 0, "Temp Area "), "Tone temp  Msg @ 0x40000 : 256", 0x10},
        {0x070000, Named(256, 21, "Patch Block"), "Patch mem  Msg @ 0x70000 : 256", 0x04},
        {0x030200, Ramp(4), " Msg @ 0x30200 : 4", 0xFF},
        {0x090000, Ramp(84), " Msg @ 0x90000 : 84", 0xFF},
        {0x030080, Ramp(0), "Timbre temp  Msg @ 0x30080 : 0", 0x40},
    };
    for (const LineCase& c : cases) {
        LoadedLibrary loaded;
        const Bytes& data = c.data;
        EXPECT_EQ(ClassifyDataSet(loaded.library, &loaded.prompter, &loaded.display, c.address,
                                  static_cast<std::uint32_t>(data.size()), data.data()),
                  c.kind)
            << c.line;
        ASSERT_EQ(loaded.display.lines.size(), 1u);
        EXPECT_EQ(loaded.display.lines[0], c.line);
        ASSERT_EQ(loaded.library.size(), 1u);
        EXPECT_EQ(loaded.library[0].address, c.address);
        EXPECT_EQ(EntryData(loaded.library[0]), data) << "the stored copy keeps every byte";
    }
}

// Addresses on both sides of each border. The 0x03 block is split: timbres up to 0x03010F, a gap
// of no known kind (0xFF) up to 0x0303FF, then patches from 0x030400.
TEST(ClassifyDataSet, KindsAtTheRangeEnds) {
    const std::pair<SynthAddress, std::int16_t> cases[] = {
        {0x02FFFF, 0xFF}, {0x030000, 0x40}, {0x03010F, 0x40}, {0x030110, 0xFF}, {0x0303FF, 0xFF},
        {0x030400, 0x20}, {0x03FFFF, 0x20}, {0x040000, 0x10}, {0x04FFFF, 0x10}, {0x050000, 0x02},
        {0x06FFFF, 0x02}, {0x070000, 0x04}, {0x07FFFF, 0x04}, {0x080000, 0x01}, {0x08FFFF, 0x01},
        {0x090000, 0xFF}, {0x0FFFFF, 0xFF}, {0x100000, 0x08}, {0x1FFFFF, 0x08}, {0x200000, 0xFF},
    };
    for (auto [address, kind] : cases) {
        EXPECT_EQ(DataSetKind(address), kind) << std::hex << address;
    }
}

TEST(ClassifyDataSet, AppendsCopiesInOrderAndWorksWithoutDisplay) {
    LoadedLibrary loaded;
    Bytes data = Ramp(20);
    EXPECT_EQ(ClassifyDataSet(loaded.library, &loaded.prompter, nullptr, 0x100000, 20, data.data()),
              0x08);
    // Changing the caller's buffer between the calls shows that the library keeps its own copy:
    // the first entry still holds the ramp, the second starts with 99.
    data[0] = 99;
    EXPECT_EQ(ClassifyDataSet(loaded.library, &loaded.prompter, nullptr, 0x200000, 3, data.data()),
              0xFF);
    // Null data is allowed with length 0 and still adds an entry, one whose data is null.
    EXPECT_EQ(ClassifyDataSet(loaded.library, &loaded.prompter, nullptr, 0x030000, 0, nullptr),
              0x40);
    ASSERT_EQ(loaded.library.size(), 3u);
    EXPECT_EQ(EntryData(loaded.library[0]), Ramp(20));
    EXPECT_EQ(EntryData(loaded.library[1]), (Bytes{99, 1, 2}));
    EXPECT_EQ(loaded.library[2].length, 0);
    EXPECT_EQ(loaded.library[2].data, nullptr);
    EXPECT_TRUE(loaded.display.lines.empty());
    EXPECT_TRUE(loaded.prompter.prompts.empty());
}

} // namespace
} // namespace varnock::testsupport
