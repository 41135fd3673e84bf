/*
 * Feeds hand-built byte strings to ReadVarLen and the MIDI file reader and checks the status,
 * library entries, display lines and loaded kinds that come out. The usual case puts a known data
 * set behind the bytes under test and takes its arrival as proof that the reader was still in
 * step. Two failures are kept apart: NotThisFormat leaves the library empty, while ReadError keeps
 * the entries read before the error.
 */
#include <gtest/gtest.h>

#include "core/library/MemoryByteSource.h"
#include "core/library/MidiFileReader.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::test {
namespace {

using Lines = std::vector<std::string>;

const Bytes kSystem = DataSet(0x100000, Ramp(50));
const Bytes kPatch = DataSet(0x030400, Ramp(38, 'A'));

TEST(ReadVarLen, ReadsEachLengthAndStopsAtTheEnd) {
    // Seven bits a byte, with the high bit set on all but the last: 0x81 0x00 is 1 * 128 + 0 =
    // 128, and 0xFF 0x7F is 127 * 128 + 127 = 16383. The last two rows end early: a lone 0x81
    // gives the 1 gathered so far and an empty source gives 0, so the value itself shows no error.
    const std::pair<Bytes, std::uint32_t> cases[] = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0xFF, 0x7F}, 16383},
        {{0x81, 0x80, 0x00}, 16384},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
        {{0x81}, 1},
        {{}, 0},
    };
    for (const auto& [bytes, value] : cases) {
        MemoryByteSource source(bytes);
        EXPECT_EQ(ReadVarLen(source), value);
        EXPECT_EQ(source.ReadByte(), -1) << "reads exactly the number's bytes";
    }
}

TEST(ReadMidiFile, NotAMidiFile) {
    for (const Bytes& file :
         {Bytes{}, Bytes{'M', 'T', 'h'}, Bytes{'t', 'e', 'x', 't', ' ', 'f'}, kSystem}) {
        LoadedLibrary loaded;
        EXPECT_EQ(ReadMid(loaded, file), FileStatus::NotThisFormat);
        EXPECT_TRUE(loaded.library.empty());
    }
}

TEST(ReadMidiFile, ReadsDataSetsAndTextInFileOrder) {
    LoadedLibrary loaded;
    // A kind left from an earlier load. It must be gone at the end, since reading a file replaces
    // the kinds instead of adding to them.
    loaded.state.loadedKinds = 0x80;
    const Bytes file =
        Concat({SmfHeader(1),
                Track(Concat({MetaEvent(0x03, "My tones"), SysExEvent(kSystem), SysExEvent(kPatch),
                              MetaEvent(0x01, "credit"), EndOfTrack()}))});
    EXPECT_EQ(ReadMid(loaded, file), FileStatus::Read);
    // The patch name sits at offsets 21 to 36 of the record, and the ramp starts at 'A' (65), so
    // the name runs from 65 + 21 = 86, 'V', to 'e'.
    EXPECT_EQ(loaded.display.lines,
              (Lines{"\"My tones\"", "System @ 0x100000 : 0x32",
                     "Patch temp @ 0x30400: " + std::string("VWXYZ[\\]^_`abcde"), "\"credit\""}));
    ASSERT_EQ(loaded.library.size(), 2u);
    EXPECT_EQ(EntryData(loaded.library[0]), Ramp(50));
    EXPECT_EQ(EntryData(loaded.library[1]), Ramp(38, 'A'));
    EXPECT_EQ(loaded.state.loadedKinds, 0x08 | 0x20);
}

TEST(ReadMidiFile, ReadsFromTheStartWhateverThePosition) {
    const Bytes file = Concat({SmfHeader(1), Track(Concat({SysExEvent(kSystem), EndOfTrack()}))});
    LoadedLibrary loaded;
    MemoryByteSource source(file);
    // Twenty bytes in is past the 14-byte header chunk and inside the track's 8-byte chunk header,
    // so a reader that went on from here would find no MThd.
    source.Skip(20);
    EXPECT_EQ(ReadMidiFile(loaded.library, loaded.state, &loaded.display, source),
              FileStatus::Read);
    EXPECT_EQ(loaded.library.size(), 1u);
}

TEST(ReadMidiFile, FormatOneWithATempoTrackFirst) {
    const Bytes tempo = Concat({MetaEvent(0x03, "Tempo map"),
                                {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                                EndOfTrack()});
    const Bytes data = Concat({MetaEvent(0x7F, "sequencer"), SysExEvent(kSystem), EndOfTrack()});
    LoadedLibrary loaded;
    EXPECT_EQ(ReadMid(loaded, Concat({SmfHeader(2, 1), Track(tempo), Track(data)})),
              FileStatus::Read);
    EXPECT_EQ(loaded.display.lines, (Lines{"\"Tempo map\"", "System @ 0x100000 : 0x32"}));
}

// Each run of events sits right before a data set, so passing over one byte
// too many or too few loses the data set.
TEST(ReadMidiFile, PassesOverEventsThatAreNotDataSets) {
    // The escape's payload holds 0xF0, so it must be skipped by its length of 3 and not searched.
    // The row with a meta event needs 0xB0 to survive it: otherwise 0x0A would go as a stray byte,
    // 0x40 as a delta time, and the data set's own delta time as another stray byte. Of the system
    // common bytes, 0xF2 takes two data bytes, 0xF3 one, and 0xF6 and 0xF1 none here.
    const std::pair<const char*, Bytes> cases[] = {
        {"another maker", SysExEvent({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x01, 0xF7})},
        {"universal", SysExEvent({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})},
        {"another model",
         SysExEvent({0xF0, 0x41, 0x10, 0x14, 0x12, 0x00, 0x00, 0x00, 0x01, 0x7F, 0xF7})},
        {"escape", {0x00, 0xF7, 0x03, 0xF0, 0x41, 0xF7}},
        {"running status", {0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x40, 0x00, 0x40, 0x00}},
        {"running status of one byte", {0x00, 0xC0, 0x05, 0x00, 0x06}},
        {"running status across a meta event",
         Concat({{0x00, 0xB0, 0x07, 0x64}, MetaEvent(0x06, "m"), {0x00, 0x0A, 0x40}})},
        {"system common", {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x01, 0x00, 0xF6, 0x00, 0xF1}},
        {"real time", {0x00, 0xFC, 0x00, 0xF8, 0x00, 0xFE}},
    };
    for (const auto& [what, events] : cases) {
        LoadedLibrary loaded;
        EXPECT_EQ(ReadMid(loaded, Concat({SmfHeader(1), Track(Concat({events, SysExEvent(kSystem),
                                                                      EndOfTrack()}))})),
                  FileStatus::Read)
            << what;
        ASSERT_EQ(loaded.library.size(), 1u) << what;
        EXPECT_EQ(EntryData(loaded.library[0]), Ramp(50)) << what;
    }
}

TEST(ReadMidiFile, AStrayDataByteGoesByItself) {
    const Bytes events = Concat({{0x00, 0x40}, SysExEvent(kSystem), EndOfTrack()});
    LoadedLibrary loaded;
    EXPECT_EQ(ReadMid(loaded, Concat({SmfHeader(1), Track(events)})), FileStatus::Read);
    EXPECT_EQ(loaded.library.size(), 1u);
}

TEST(ReadMidiFile, AZeroLengthTrackIsNotRead) {
    // Eight bytes of chunk header and no events, so not even an end of track; it still counts as
    // one of the header's two tracks and is no error.
    const Bytes empty{'M', 'T', 'r', 'k', 0, 0, 0, 0};
    LoadedLibrary loaded;
    EXPECT_EQ(ReadMid(loaded, Concat({SmfHeader(2), empty,
                                      Track(Concat({SysExEvent(kSystem), EndOfTrack()}))})),
              FileStatus::Read);
    EXPECT_EQ(loaded.library.size(), 1u);
}

TEST(ReadMidiFile, TooLongDataSetIsPassedOver) {
    Bytes huge{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00};
    huge.resize(huge.size() + 65536 + 1, 0x01); // data one past the 16-bit limit, and checksum
    huge.push_back(0xF7);
    LoadedLibrary loaded;
    EXPECT_EQ(
        ReadMid(loaded, Concat({SmfHeader(1), Track(Concat({SysExEvent(huge), SysExEvent(kSystem),
                                                            EndOfTrack()}))})),
        FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 1u);
    EXPECT_EQ(loaded.library[0].address, 0x100000u);
}

TEST(ReadMidiFile, TheLargestDataSetIsKept) {
    Bytes largest{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00};
    // 65535 data bytes, the most a 16-bit length holds, and one more for the checksum. The
    // matching checksum would be 0x79, so the test also rests on the set being kept whatever its
    // checksum byte.
    largest.resize(largest.size() + 65535 + 1, 0x01);
    largest.push_back(0xF7);
    LoadedLibrary loaded;
    EXPECT_EQ(
        ReadMid(loaded, Concat({SmfHeader(1), Track(Concat({SysExEvent(largest), EndOfTrack()}))})),
        FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 1u);
    EXPECT_EQ(loaded.library[0].length, 65535);
}

TEST(ReadMidiFile, ErrorsKeepWhatWasReadBefore) {
    const Bytes good = Track(Concat({SysExEvent(kSystem), EndOfTrack()}));
    Bytes cutEvent = SysExEvent(kPatch);
    // The event's length still counts the five missing bytes, so the reader runs into the end of
    // the file inside the message.
    cutEvent.resize(cutEvent.size() - 5);
    struct Case {
        const char* what;
        Bytes file;
        std::size_t entries;
    };
    // The entries field counts the data sets completed before the error. The two rows whose length
    // is 0xFF 0xFF 0xFF 0x7F = 268435455 have only a few bytes behind it, and must end in
    // ReadError like the other cut files.
    const Case cases[] = {
        {"no track count", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0}, 0},
        {"a track fewer than the count", Concat({SmfHeader(2), good}), 1},
        {"no track length", Concat({SmfHeader(1), {'M', 'T', 'r', 'k', 0, 0}}), 0},
        {"no end of track", Concat({SmfHeader(1), Track(SysExEvent(kSystem))}), 1},
        {"cut-off data set", Concat({SmfHeader(1), Track(Concat({SysExEvent(kSystem), cutEvent}))}),
         1},
        {"length claiming 256 MB",
         Concat({SmfHeader(1), Track(Concat({SysExEvent(kSystem),
                                             {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x10, 0x16,
                                              0x12, 0x08, 0x00, 0x00, 0x01}}))}),
         1},
        {"text claiming 256 MB",
         Concat({SmfHeader(1), Track(Concat({SysExEvent(kSystem),
                                             {0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}}))}),
         1},
    };
    for (const Case& c : cases) {
        LoadedLibrary loaded;
        EXPECT_EQ(ReadMid(loaded, c.file), FileStatus::ReadError) << c.what;
        EXPECT_EQ(loaded.library.size(), c.entries) << c.what;
    }
}

TEST(ReadMidiFile, TextTypesUpTo0FAreShown) {
    Bytes events;
    // Both sides of the limit, with the type in decimal in the text: 0x0F shows as "t15", while
    // 0x10 and up are passed over by their length.
    for (int type : {0x00, 0x02, 0x05, 0x0F, 0x10, 0x20, 0x51, 0x7F}) {
        events = Concat(
            {events, MetaEvent(static_cast<std::uint8_t>(type), "t" + std::to_string(type))});
    }
    events = Concat({events, EndOfTrack()});
    LoadedLibrary loaded;
    EXPECT_EQ(ReadMid(loaded, Concat({SmfHeader(1), Track(events)})), FileStatus::Read);
    EXPECT_EQ(loaded.display.lines, (Lines{"\"t0\"", "\"t2\"", "\"t5\"", "\"t15\""}));
}

} // namespace
} // namespace varnock::test
