/*
 * Checks how ReadFileMessages splits a byte source into single MIDI messages and what status it
 * ends with. ReadAll puts the test's bytes behind a MemoryByteSource and gathers what the callback
 * receives, so a test compares the status and the messages in file order. The last test reads a
 * real file from disk instead and only counts messages.
 */
#include "core/monitor/FileMessages.h"

#include <gtest/gtest.h>

#include "core/library/FileByteSource.h"
#include "core/library/MemoryByteSource.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::test {
namespace {

struct Read {
    FileStatus status;
    std::vector<Bytes> messages;
};

Read ReadAll(const Bytes& file) {
    MemoryByteSource source(file);
    Read read;
    // The span is only a view, so its bytes are copied into a vector that outlives the callback.
    read.status = ReadFileMessages(source, [&](std::span<const std::uint8_t> message) {
        read.messages.emplace_back(message.begin(), message.end());
    });
    return read;
}

TEST(FileMessages, ExclusiveFilesSplitAtEveryMessageBrokenOnesIncluded) {
    const Bytes first = DataSet(0x100000, Ramp(3));
    const Bytes second = DataSet(0x040000, Ramp(5));
    const Bytes broken{0xF0, 0x41, 0x10};
    const Bytes tail{0xF0, 0x41, 0x10, 0x16};
    // Neither broken nor tail has an F7: the next F0 ends the one and the end of the file the
    // other. The two data bytes after the F7 of second come out as a message of their own.
    const Read read = ReadAll(Concat({first, broken, second, {0x00, 0x7F}, tail}));
    EXPECT_EQ(read.status, FileStatus::Read);
    const std::vector<Bytes> expected{first, broken, second, {0x00, 0x7F}, tail};
    EXPECT_EQ(read.messages, expected);
}

TEST(FileMessages, MidiFilesGiveEveryEventWithItsStatus) {
    const Bytes dataSet = DataSet(0x100000, Ramp(3));
    const Bytes events = Concat({
        MetaEvent(0x03, "name"),
        SysExEvent(dataSet),
        {0x00, 0x90, 60, 100},
        {0x10, 62, 90}, // running status
        {0x00, 0xF7, 0x01, 0xF8},
        {0x00, 0xC1, 0x05},
        EndOfTrack(),
    });
    // Delta times and meta events are left out. The pair 62, 90 has no status byte and gets the
    // 0x90 of the note before it; the F7 event of length 1 yields its bare content, F8.
    const Read read = ReadAll(Concat({SmfHeader(1), Track(events)}));
    EXPECT_EQ(read.status, FileStatus::Read);
    const std::vector<Bytes> expected{dataSet, {0x90, 60, 100}, {0x90, 62, 90}, {0xF8}, {0xC1, 5}};
    EXPECT_EQ(read.messages, expected);
}

TEST(FileMessages, OtherFilesAndCutMidiFiles) {
    EXPECT_EQ(ReadAll({'h', 'e', 'l', 'l', 'o'}).status, FileStatus::NotThisFormat);
    EXPECT_EQ(ReadAll({'M', 'T', 'h', 'x'}).status, FileStatus::NotThisFormat);
    EXPECT_EQ(ReadAll({}).status, FileStatus::NotThisFormat);
    Bytes cut = Concat({SmfHeader(1), Track(Concat({{0x00, 0x90, 60, 100}, EndOfTrack()}))});
    // An end of track event closes with FF 2F 00, so two bytes fewer cut into it and leave the
    // note before it whole.
    cut.resize(cut.size() - 2);
    const Read read = ReadAll(cut);
    EXPECT_EQ(read.status, FileStatus::ReadError);
    ASSERT_EQ(read.messages.size(), 1u) << "what came before the cut is kept";
}

TEST(FileMessages, RealFactoryFileReadsToItsEnd) {
    const auto path = RealFile("roland-d10-d20-d5-factory/D5__ORIG.MID");
    if (path.empty()) {
        GTEST_SKIP() << "real test data not present";
    }
    FileByteSource source(path.string());
    std::size_t exclusive = 0;
    EXPECT_EQ(ReadFileMessages(source,
                               [&](std::span<const std::uint8_t> message) {
                                   // The comparison adds 1 for a complete exclusive message and 0
                                   // for anything else.
                                   exclusive += message[0] == 0xF0 && message.back() == 0xF7;
                               }),
              FileStatus::Read);
    EXPECT_GT(exclusive, 0u);
}

} // namespace
} // namespace varnock::test
