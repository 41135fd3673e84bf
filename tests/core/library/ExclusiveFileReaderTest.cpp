/*
 * Checks how a raw stream of system exclusive messages becomes library entries, and which status
 * comes back when the stream ends, turns into something else or fails. Each test puts bytes
 * together, reads them into a fresh LoadedLibrary and compares entries, display lines or kind
 * bits. NotThisFormat and ReadError stop the reading early, and in both cases the entries read
 * before stay in the library. A file that merely ends in mid-message still counts as Read.
 */
#include <gtest/gtest.h>

#include "core/library/ByteSource.h"
#include "core/library/ExclusiveFileReader.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::test {
namespace {

const Bytes kSystem = DataSet(0x100000, Ramp(50));
const Bytes kTone = DataSet(0x080000, Ramp(246, 'A'));
const Bytes kUniversal{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7};

TEST(ReadExclusiveFile, EmptyFileIsReadAndClearsTheKinds) {
    LoadedLibrary loaded;
    // Bits left over from an earlier load are planted here, so a reader that only adds bits would
    // fail the check for 0.
    loaded.state.loadedKinds = 0x3F;
    EXPECT_EQ(ReadSyx(loaded, {}), FileStatus::Read);
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_EQ(loaded.state.loadedKinds, 0);
}

TEST(ReadExclusiveFile, ReadsDataSetsInOrderAndSkipsOtherMessages) {
    const Bytes otherMaker{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF0, 0x12, 0xF7};
    const Bytes otherModel{0xF0, 0x41, 0x10, 0x14, 0x12, 0x00, 0x00, 0x00, 0x01, 0x7F, 0xF7};
    // The checksum brings address, size and itself to a multiple of 0x80: 0x10 + 0x32 = 0x42, and
    // 0x80 - 0x42 = 0x3E. So the request is passed over for its command byte 0x11, not for being
    // damaged.
    const Bytes request{0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00,
                        0x00, 0x00, 0x00, 0x32, 0x3E, 0xF7};
    LoadedLibrary loaded;
    EXPECT_EQ(ReadSyx(loaded, Concat({kSystem, kUniversal, otherMaker, otherModel, request,
                                      DataSet(0x030000, Ramp(16), 0x1F), kTone})),
              FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 3u);
    EXPECT_EQ(loaded.library[0].address, 0x100000u);
    EXPECT_EQ(EntryData(loaded.library[0]), Ramp(50));
    EXPECT_EQ(loaded.library[1].address, 0x030000u) << "another device identifier loads the same";
    EXPECT_EQ(EntryData(loaded.library[1]), Ramp(16));
    EXPECT_EQ(EntryData(loaded.library[2]), Ramp(246, 'A'));
    EXPECT_EQ(loaded.display.lines, (std::vector<std::string>{"System @ 0x100000 : 0x32",
                                                              "Timbre temp  Msg @ 0x30000 : 16",
                                                              "Tone mem  @ 0x80000: ABCDEFGHIJ"}));
    EXPECT_EQ(loaded.state.loadedKinds, 0x08 | 0x40 | 0x01);
}

TEST(ReadExclusiveFile, StopsWithNotThisFormatButKeepsWhatCameBefore) {
    LoadedLibrary loaded;
    EXPECT_EQ(ReadSyx(loaded,
                      Concat({kSystem, {'j', 'u', 'n', 'k', ' ', 'a', 'f', 't', 'e', 'r'}, kTone})),
              FileStatus::NotThisFormat);
    ASSERT_EQ(loaded.library.size(), 1u);
    EXPECT_EQ(loaded.display.lines.size(), 1u);
    EXPECT_EQ(loaded.state.loadedKinds, 0x08);

    LoadedLibrary midi;
    EXPECT_EQ(ReadSyx(midi, Concat({SmfHeader(1), Track(EndOfTrack())})),
              FileStatus::NotThisFormat);
    EXPECT_TRUE(midi.library.empty());
}

TEST(ReadExclusiveFile, KeepsAtMost384BodyBytes) {
    // The 500 bytes stand where data and checksum belong. The reader keeps 384 of them and takes
    // the last kept one for the checksum, so 383 remain as data.
    Bytes message{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00};
    const Bytes body = Ramp(500);
    message.insert(message.end(), body.begin(), body.end());
    message.push_back(0xF7);
    LoadedLibrary loaded;
    EXPECT_EQ(ReadSyx(loaded, Concat({message, kSystem})), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 2u);
    EXPECT_EQ(EntryData(loaded.library[0]), Ramp(383));
    EXPECT_EQ(loaded.library[1].address, 0x100000u) << "reading goes on after the long body";
}

TEST(ReadExclusiveFile, EndsOfMessagesAndFiles) {
    const Bytes noBody{0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0xF7};
    const Bytes cutOff{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00, 0x01, 0x02};
    const Bytes shortHeader{0xF0, 0x41, 0x10};
    const Bytes shortTail{0xF0, 0x7E, 0xF7, 0x12}; // fewer than 8 bytes left: the file is over
    struct Case {
        const char* what;
        Bytes file;
        std::size_t entries;
    };
    // One body byte makes the difference between the first and the last case: with F7 right after
    // the address there is no entry, while a lone checksum gives an entry.
    const Case cases[] = {
        {"F7 straight after the address", Concat({noBody, kSystem}), 1},
        {"cut off inside the body", Concat({kSystem, cutOff}), 1},
        {"cut off inside the header", Concat({kSystem, shortHeader}), 1},
        {"short message ends inside the header", Concat({kSystem, shortTail}), 1},
        {"next message starts inside the header", Concat({{0xF0, 0x7E, 0xF7}, kSystem}), 1},
        {"checksum only", Concat({{0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x70, 0xF7}}),
         1},
    };
    for (const Case& c : cases) {
        LoadedLibrary loaded;
        EXPECT_EQ(ReadSyx(loaded, c.file), FileStatus::Read) << c.what;
        EXPECT_EQ(loaded.library.size(), c.entries) << c.what;
    }
}

// Fails like a disk that stops answering after some bytes.
class FailingSource : public ByteSource {
  public:
    FailingSource(Bytes bytes, std::size_t goodBytes)
        : bytes_(std::move(bytes)), good_(goodBytes) {}

  protected:
    // An empty window by itself would read as the end of the data; failed_ set along with it turns
    // the end into an error. The first window points into bytes_, so the source must outlive its
    // use, and good_ may not exceed the size of bytes_.
    std::span<const std::uint8_t> NextWindow() override {
        if (served_) {
            failed_ = true;
            return {};
        }
        served_ = true;
        return {bytes_.data(), good_};
    }
    bool SeekTo(std::uint64_t) override { return false; }

  private:
    Bytes bytes_;
    std::size_t good_;
    bool served_ = false;
};

TEST(ReadExclusiveFile, AFailingSourceIsAReadErrorNotAnEnd) {
    LoadedLibrary loaded;
    // kSystem is 60 bytes, so 80 arrive: all of the first message and 20 bytes of the second,
    // whose beginning must not become an entry.
    FailingSource source(Concat({kSystem, kTone}), kSystem.size() + 20);
    EXPECT_EQ(ReadExclusiveFile(loaded.library, loaded.state, &loaded.display, source),
              FileStatus::ReadError);
    EXPECT_EQ(loaded.library.size(), 1u);
}

} // namespace
} // namespace varnock::test
