/*
 * Checks the two library file formats from single bytes up to whole round trips. The low-level
 * tests write messages through a writer into memory and compare the exact layout; the WriteLibrary
 * tests build a list of entries, write it and read the bytes back. What is compared there is that
 * each entry either returns unchanged or is listed as skipped with its reason. The expected
 * offsets and lengths build on each other, so a change to the layout touches several tests.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/library/ExclusiveFileWriter.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/MemoryByteSource.h"
#include "core/library/MidiFileWriter.h"
#include "core/library/ReadLibraryFile.h"
#include "core/library/WriteLibrary.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

// 50 data bytes and 10 around them make a 60-byte message, the size the offsets below are worked
// out from.
const Bytes kSystem = DataSet(0x100000, Ramp(50));

// The caller must keep from + count within the bytes; nothing is checked here.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The length follows the 14-byte header chunk and the 4 letters MTrk, so it starts at byte 18,
// highest byte first. The top byte is widened before the shift so that it cannot run into the sign
// bit of an int.
std::uint32_t TrackLength(const Bytes& file) {
    return static_cast<std::uint32_t>(file[18]) << 24 | file[19] << 16 | file[20] << 8 | file[21];
}

// Runs the writer in the order it needs: Begin, the blocks, then Finish. The bytes are taken only
// after Finish, when the file is complete.
Bytes WriteMidi(const std::string& comment, const std::vector<Bytes>& messages) {
    MemoryByteSink sink;
    MidiFileWriter writer(sink);
    EXPECT_TRUE(writer.Begin(comment));
    for (const Bytes& m : messages) {
        EXPECT_EQ(writer.WriteBlock(m.data(), static_cast<int>(m.size())), kBlockWritten);
    }
    EXPECT_TRUE(writer.Finish());
    return sink.bytes;
}

TEST(WriteVarLen, WritesEachLength) {
    // Both sides of each step in length. Every byte holds 7 bits and all but the last have the top
    // bit set: 128 is 1 * 128 + 0, hence 81 00. Four bytes hold 28 bits, so 0x0FFFFFFF is the
    // largest value.
    const std::pair<std::uint32_t, Bytes> cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, bytes] : cases) {
        MemoryByteSink sink;
        EXPECT_TRUE(WriteVarLen(sink, value));
        EXPECT_EQ(sink.bytes, bytes) << value;
    }
    MemoryByteSink sink;
    EXPECT_FALSE(WriteVarLen(sink, 0x10000000)) << "no room in four bytes";
    // The refusal comes before anything is written, so no half length ends up in the file.
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(MidiFileWriter, SystemOnlyFileLayout) {
    const Bytes file = WriteMidi("", {kSystem});
    // A header chunk of 6 bytes: format 0, one track, 120 ticks to the quarter note.
    const Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k'};
    EXPECT_EQ(Slice(file, 0, 18), header);
    // 62 bytes for the system message (time, F0, length and 59 bytes), 4 before the credit text
    // and 4 for the end of the track make 70.
    EXPECT_EQ(TrackLength(file), 70 + kCreditText.size());
    EXPECT_EQ(file.size(), 22 + TrackLength(file)) << "the length counts to the end of the file";
    // F0 is the event's own status byte and is not counted, so the 60-byte message has length 59.
    // It stands first in the track because an empty comment writes no name event.
    EXPECT_EQ(Slice(file, 22, 3), (Bytes{0x00, 0xF0, 59}));
    EXPECT_EQ(Slice(file, 25, 59), Bytes(kSystem.begin() + 1, kSystem.end()));
    // The system event ends at 22 + 62 = 84. The length is expected in a single byte, which holds
    // only as long as the credit text stays under 128 characters.
    EXPECT_EQ(Slice(file, 84, 4),
              (Bytes{0x00, 0xFF, 0x01, static_cast<std::uint8_t>(kCreditText.size())}));
    EXPECT_EQ(std::string(file.begin() + 88, file.end() - 4), kCreditText);
    EXPECT_EQ(Slice(file, file.size() - 4, 4), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiFileWriter, CommentIsTheTrackName) {
    // 128 characters is the shortest comment whose length needs two bytes, so the text starts at
    // 27 and not at 26.
    const std::string comment(128, 'c');
    const Bytes file = WriteMidi(comment, {});
    EXPECT_EQ(Slice(file, 22, 5), (Bytes{0x00, 0xFF, 0x03, 0x81, 0x00}));
    EXPECT_EQ(std::string(file.begin() + 27, file.begin() + 27 + 128), comment);
    EXPECT_EQ(TrackLength(file), 5 + 128 + 4 + kCreditText.size() + 4);
}

TEST(MidiFileWriter, LongMessagesGetTwoByteLengths) {
    const Bytes tone = DataSet(0x080000, Ramp(246));
    const Bytes file = WriteMidi("", {tone});
    // The message is 246 + 10 = 256 bytes, less the F0 that stands as the event status: 255 = 1 *
    // 128 + 127.
    EXPECT_EQ(Slice(file, 22, 4), (Bytes{0x00, 0xF0, 0x81, 0x7F})) << "255 as a VLQ";
    EXPECT_EQ(Slice(file, 26, 255), Bytes(tone.begin() + 1, tone.end()));
}

TEST(ExclusiveFileWriter, WritesTheMessagesAsTheyAre) {
    MemoryByteSink sink;
    ExclusiveFileWriter writer(sink);
    const Bytes tone = DataSet(0x080000, Ramp(246));
    // The comment is accepted but leaves no trace: the output compared below is just the two
    // messages.
    EXPECT_TRUE(writer.Begin("ignored"));
    EXPECT_EQ(writer.WriteBlock(kSystem.data(), static_cast<int>(kSystem.size())), kBlockWritten);
    EXPECT_EQ(writer.WriteBlock(tone.data(), static_cast<int>(tone.size())), kBlockWritten);
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(sink.bytes, Concat({kSystem, tone}));
}

// Takes a fixed number of bytes, then refuses, like a disk that fills up.
class FillingSink : public MemoryByteSink {
  public:
    explicit FillingSink(std::size_t room) : room_(room) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        // Checked against the total before anything is stored, so a refused write adds no part of
        // its bytes.
        if (bytes.size() + size > room_) {
            return false;
        }
        return MemoryByteSink::Write(data, size);
    }

  private:
    std::size_t room_;
};

TEST(LibraryWriter, ABlockThatDoesNotFitFails) {
    for (LibraryFileType type : {LibraryFileType::Exclusive, LibraryFileType::Midi}) {
        // 100 bytes hold one system message but not two in either format: 60 and then 120 as plain
        // messages, 22 + 62 = 84 and then 146 in a MIDI file.
        FillingSink sink(100);
        auto writer = MakeLibraryWriter(type, sink);
        ASSERT_TRUE(writer->Begin(""));
        EXPECT_EQ(writer->WriteBlock(kSystem.data(), static_cast<int>(kSystem.size())),
                  kBlockWritten);
        EXPECT_EQ(writer->WriteBlock(kSystem.data(), static_cast<int>(kSystem.size())),
                  kBlockWriteFailed);
        if (type == LibraryFileType::Midi) {
            EXPECT_FALSE(writer->Finish()) << "no room left for the credit text";
        }
    }
}

// Makes an entry that owns a copy of the data. The length field has 16 bits, so the data may be at
// most 65535 bytes long.
LibraryEntry Entry(SynthAddress address, const Bytes& data) {
    LibraryEntry entry;
    entry.address = address;
    entry.length = static_cast<std::uint16_t>(data.size());
    entry.data.reset(new std::uint8_t[data.size()]);
    std::copy(data.begin(), data.end(), entry.data.get());
    return entry;
}

// What a library file holds reads back as it was, or the writer says what
// it left out: a converted library never holds a moved or cut data set.
TEST(WriteLibrary, LeavesOutWhatWouldNotReadBackAsItWas) {
    using enum LeftOutReason;
    // One row per entry, with the reason each format is expected to leave it out; an empty reason
    // means it must read back unchanged. A data set without data is such a case and is kept. 383
    // bytes is the longest that .syx takes, while .mid also takes 384 and 1000.
    const struct {
        SynthAddress address;
        Bytes data;
        std::optional<LeftOutReason> syx;
        std::optional<LeftOutReason> mid;
    } cases[] = {
        {0x100000, Ramp(50), {}, {}},
        {0x085080, Ramp(10), AddressAbove7F, AddressAbove7F}, // else written as 08 51 00
        {0x088000, Ramp(10), AddressAbove7F, AddressAbove7F},
        {0x800000, Ramp(10), AddressAbove7F, AddressAbove7F},
        {0x100000, Concat({Ramp(3), {0xF7}}), DataAbove7F, DataAbove7F},
        {0x080000, Ramp(383), {}, {}},
        {0x080000, Ramp(384), TooLong, {}},
        {0x080000, Ramp(1000), TooLong, {}},
        {0x080000, {}, {}, {}},
    };
    for (LibraryFileType type : {LibraryFileType::Exclusive, LibraryFileType::Midi}) {
        const bool syx = type == LibraryFileType::Exclusive;
        LibraryList library;
        for (const auto& c : cases) {
            library.Append(Entry(c.address, c.data));
        }
        MemoryByteSink sink;
        const WriteLibraryResult result = WriteLibrary(library, 0x10, type, "", sink);
        EXPECT_TRUE(result.ok);
        LoadedLibrary back;
        ASSERT_EQ(syx ? ReadSyx(back, sink.bytes) : ReadMid(back, sink.bytes), FileStatus::Read);
        // The written and the skipped entries are two lists, both in the order of the cases. Each
        // case moves just one of these positions on, so an entry in the wrong list or order fails
        // at once.
        std::size_t read = 0;
        std::size_t left = 0;
        for (const auto& c : cases) {
            const std::optional<LeftOutReason> reason = syx ? c.syx : c.mid;
            const std::string what = std::to_string(c.address) + "/" +
                                     std::to_string(c.data.size()) + (syx ? " syx" : " mid");
            if (reason) {
                ASSERT_LT(left, result.skipped.size()) << what;
                EXPECT_EQ(result.skipped[left].address, c.address) << what;
                EXPECT_EQ(result.skipped[left].length, c.data.size()) << what;
                EXPECT_EQ(result.skipped[left++].reason, *reason) << what;
                continue;
            }
            ASSERT_LT(read, back.library.size()) << what;
            EXPECT_EQ(back.library[read].address, c.address) << what;
            EXPECT_EQ(EntryData(back.library[read++]), c.data) << what;
        }
        // Both lists must be used up, or the file or the report holds something no case accounts
        // for.
        EXPECT_EQ(read, back.library.size());
        EXPECT_EQ(left, result.skipped.size());
        EXPECT_EQ(result.written, static_cast<int>(read));
    }
}

TEST(LibraryFormat, TheExtensionNamesTheFormatInAnyCase) {
    // What counts is the end of the file name, after its last dot: bank.syx.txt is not a library,
    // and neither is a name that is nothing but the extension.
    const std::pair<const char*, std::optional<LibraryFileType>> cases[] = {
        {"bank.syx", LibraryFileType::Exclusive},
        {"/home/me/BANK.SYX", LibraryFileType::Exclusive},
        {"dir.mid/bank.Mid", LibraryFileType::Midi},
        {"bank.midi", std::nullopt},
        {"bank.syx.txt", std::nullopt},
        {".syx", std::nullopt}, // a hidden file without an extension
        {"syx", std::nullopt},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(FileTypeForPath(path), type) << path;
    }
    EXPECT_EQ(LibraryExtensions(), ".syx or .mid");
}

// The longest data set a format says it holds is written and read back
// whole through the readers in turn, as a file is opened; one byte more is
// left out, never cut.
TEST(LibraryFormat, EachHoldsTheLongestDataSetItSaysWhole) {
    for (const LibraryFormat& format : LibraryFormats()) {
        SCOPED_TRACE(format.extension);
        EXPECT_EQ(FileTypeForPath(std::string("a") + format.extension), format.type);
        const auto longest = static_cast<std::size_t>(format.maxDataLength);
        LibraryList library;
        library.Append(Entry(0x080000, Ramp(longest)));
        // An entry cannot be longer than 0xFFFF, so a format that takes that much has no longer
        // data set to refuse; one byte more would wrap the length to 0.
        if (longest < 0xFFFF) {
            library.Append(Entry(0x080000, Ramp(longest + 1)));
        }
        MemoryByteSink sink;
        const WriteLibraryResult result = WriteLibrary(library, 0x10, format.type, "", sink);
        ASSERT_TRUE(result.ok);
        // Holds in both cases: two entries leave one skipped, a single entry leaves none.
        ASSERT_EQ(result.skipped.size(), library.size() - 1);
        if (!result.skipped.empty()) {
            EXPECT_EQ(result.skipped[0].reason, LeftOutReason::TooLong);
        }

        LoadedLibrary back;
        MemoryByteSource source(sink.bytes);
        // No file type is passed, so the content alone has to lead to the right reader.
        ASSERT_EQ(ReadLibraryFile(back.library, back.state, &back.display, source),
                  FileStatus::Read);
        ASSERT_EQ(back.library.size(), 1u);
        EXPECT_EQ(EntryData(back.library[0]), Ramp(longest));
    }
}

} // namespace
} // namespace varnock::testsupport
