#include <gtest/gtest.h>

#include "core/library/ExclusiveFileWriter.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/MidiFileWriter.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

const Bytes kSystem = DataSet(0x100000, Ramp(50));

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::uint32_t TrackLength(const Bytes& file) {
    return static_cast<std::uint32_t>(file[18]) << 24 | file[19] << 16 | file[20] << 8 | file[21];
}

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
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(MidiFileWriter, SystemOnlyFileLayout) {
    const Bytes file = WriteMidi("", {kSystem});
    const Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k'};
    EXPECT_EQ(Slice(file, 0, 18), header);
    EXPECT_EQ(TrackLength(file), 70 + kCreditText.size());
    EXPECT_EQ(file.size(), 22 + TrackLength(file)) << "the length counts to the end of the file";
    EXPECT_EQ(Slice(file, 22, 3), (Bytes{0x00, 0xF0, 59}));
    EXPECT_EQ(Slice(file, 25, 59), Bytes(kSystem.begin() + 1, kSystem.end()));
    EXPECT_EQ(Slice(file, 84, 4),
              (Bytes{0x00, 0xFF, 0x01, static_cast<std::uint8_t>(kCreditText.size())}));
    EXPECT_EQ(std::string(file.begin() + 88, file.end() - 4), kCreditText);
    EXPECT_EQ(Slice(file, file.size() - 4, 4), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiFileWriter, CommentIsTheTrackName) {
    const std::string comment(128, 'c');
    const Bytes file = WriteMidi(comment, {});
    EXPECT_EQ(Slice(file, 22, 5), (Bytes{0x00, 0xFF, 0x03, 0x81, 0x00}));
    EXPECT_EQ(std::string(file.begin() + 27, file.begin() + 27 + 128), comment);
    EXPECT_EQ(TrackLength(file), 5 + 128 + 4 + kCreditText.size() + 4);
}

TEST(MidiFileWriter, LongMessagesGetTwoByteLengths) {
    const Bytes tone = DataSet(0x080000, Ramp(246));
    const Bytes file = WriteMidi("", {tone});
    EXPECT_EQ(Slice(file, 22, 4), (Bytes{0x00, 0xF0, 0x81, 0x7F})) << "255 as a VLQ";
    EXPECT_EQ(Slice(file, 26, 255), Bytes(tone.begin() + 1, tone.end()));
}

TEST(ExclusiveFileWriter, WritesTheMessagesAsTheyAre) {
    MemoryByteSink sink;
    ExclusiveFileWriter writer(sink);
    const Bytes tone = DataSet(0x080000, Ramp(246));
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

} // namespace
} // namespace varnock::testsupport
