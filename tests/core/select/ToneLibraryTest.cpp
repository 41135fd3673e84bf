/*
 * Exercises loading a file into a tone library and listing the tones found in it. Each test builds
 * exclusive or MIDI file bytes, writes them to a scratch folder and loads them by path. The
 * library keeps the records it read, while the list holds just the tones among them, reachable in
 * file order or sorted by name. Reset goes between loads on the same library, so that one file's
 * records do not carry over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/library/LibraryEntry.h"
#include "core/select/ToneLibrary.h"
#include "core/synth/MemoryMap.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ScratchFolder.h"

namespace varnock {
namespace {

using testsupport::Bytes;
using testsupport::DataSet;

// Builds a 246-byte tone record whose first ten bytes are the name. Exactly ten bytes are copied,
// so shorter names must be padded with spaces or zeros.
Bytes Tone(const char* name) {
    Bytes record(246, 0x11);
    std::memcpy(record.data(), name, 10);
    return record;
}

// Reads ten bytes regardless of zeros, so padding counts in comparisons; a null entry becomes a
// text that no ten-byte name can equal.
std::string NameOf(const LibraryEntry* entry) {
    return entry ? std::string(reinterpret_cast<const char*>(entry->data.get()), 10) : "(none)";
}

class ToneLibraryTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::filesystem::create_directories(scratch_.Path());
        const auto path = scratch_.Path() / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Binary mode keeps bytes such as 0x0A from being translated.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::vector<std::string> Listed(bool sorted) const {
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(tones_.ListedCount()));
        for (int i = 0; i < tones_.ListedCount(); ++i) {
            names.push_back(NameOf(tones_.Listed(i, sorted)));
        }
        return names;
    }

    // The prompter is declared before the library, which holds a pointer to it, and so outlives
    // it.
    testsupport::ScratchFolder scratch_{"tone-library"};
    testsupport::RecordingPrompter prompter_;
    ToneLibrary tones_{&prompter_};
};

TEST_F(ToneLibraryTest, ResetEmptiesTheLibraryAnEarlierLoadFilled) {
    ASSERT_EQ(
        tones_.Load(Write("two.syx", testsupport::Concat({DataSet(0x040000, Tone("One       ")),
                                                          DataSet(0x100000, Bytes(23, 1))}))),
        FileStatus::Read);
    ASSERT_EQ(tones_.ListedCount(), 1);
    tones_.Reset();
    EXPECT_TRUE(tones_.Library().empty());
    EXPECT_EQ(tones_.ListedCount(), 0);
    // Index 0 is already out of range on an empty library, and both lookups answer with null.
    EXPECT_EQ(tones_.Nth(0), nullptr);
    EXPECT_EQ(tones_.Listed(0, false), nullptr);
}

TEST_F(ToneLibraryTest, ListsEveryToneRecordWhateverItsAddressInFileOrNameOrder) {
    const std::string path =
        Write("tones.syx",
              testsupport::Concat({DataSet(0x040000, Tone("zeta tone ")),
                                   DataSet(0x100000, Bytes(23, 1)),                // system
                                   DataSet(0x080000, Tone("Alpha     ")),          // tone memory
                                   DataSet(0x030400, Bytes(38, 2)),                // patch
                                   DataSet(0x090000, Tone("beta\0\0\0\0\0\0"))})); // anywhere
    tones_.Reset();
    ASSERT_EQ(tones_.Load(path), FileStatus::Read);
    // All five records are kept, but the 23-byte system and 38-byte patch records are left out of
    // the list, leaving three.
    EXPECT_EQ(tones_.Library().size(), 5u);
    ASSERT_EQ(tones_.ListedCount(), 3);
    // The explicit length 10 is needed because a string built from a plain literal would stop at
    // the first zero.
    EXPECT_EQ(Listed(false), (std::vector<std::string>{"zeta tone ", "Alpha     ",
                                                       std::string("beta\0\0\0\0\0\0", 10)}));
    EXPECT_EQ(Listed(true), (std::vector<std::string>{
                                "Alpha     ", std::string("beta\0\0\0\0\0\0", 10), "zeta tone "}));
    // Nth counts tones, not records: the system record between the first two tones is skipped.
    EXPECT_EQ(NameOf(tones_.Nth(1)), "Alpha     ");
    EXPECT_EQ(tones_.Nth(3), nullptr);
    EXPECT_EQ(tones_.Listed(3, true), nullptr);
    EXPECT_EQ(tones_.Listed(-1, false), nullptr);
}

// The instrument dumps tone memory as 256-byte slots: the record, then ten
// reserved bytes. Other 256-byte blocks are no tones.
TEST_F(ToneLibraryTest, ToneMemorySlotsOfAnInstrumentDumpAreTones) {
    // These two blocks have the size of a tone slot but must not be counted, so size alone does
    // not make a tone.
    Bytes file = testsupport::Concat({DataSet(kPatchMemoryStart, Bytes(kToneMemorySlotSize, 'P')),
                                      DataSet(0x080100, Bytes(kToneMemorySlotSize, 'O'))});
    for (int t = 0; t < kToneMemoryCount; ++t) {
        // Slot 0 comes first in the file but last by name, so the checks below can tell the two
        // orders apart.
        Bytes slot = Tone(t == 0 ? "zz Last   " : "Slot Tone ");
        // Pads the 246-byte record with ten reserved bytes to the full 256.
        slot.resize(kToneMemorySlotSize, 0x7F);
        file = testsupport::Concat({file, DataSet(ToneMemoryAddress(t), slot)});
    }
    file = testsupport::Concat({file, DataSet(0x040000, Tone("Plain     "))});
    tones_.Reset();
    ASSERT_EQ(tones_.Load(Write("dump.syx", file)), FileStatus::Read);
    ASSERT_EQ(tones_.ListedCount(), kToneMemoryCount + 1);
    EXPECT_EQ(tones_.Nth(0)->address, ToneMemoryAddress(0));
    EXPECT_EQ(NameOf(tones_.Listed(0, true)), "Plain     ");
    EXPECT_EQ(NameOf(tones_.Listed(kToneMemoryCount, true)), "zz Last   ");
}

TEST_F(ToneLibraryTest, TheFactoryDumpHoldsSixtyFourTones) {
    const auto path = testsupport::RealFile("roland-d10-d20-d5-factory/D5__ORIG.MID");
    // The dump is optional test data; without it the test is skipped rather than failed.
    if (path.empty()) {
        GTEST_SKIP() << "real test data not found: the factory dump is absent";
    }
    tones_.Reset();
    ASSERT_EQ(tones_.Load(path.string()), FileStatus::Read);
    ASSERT_EQ(tones_.ListedCount(), kToneMemoryCount);
    EXPECT_EQ(NameOf(tones_.Listed(0, false)), "TouchPiano");
    EXPECT_EQ(NameOf(tones_.Listed(kToneMemoryCount - 1, false)), "Airport   ");
    EXPECT_EQ(tones_.Listed(kToneMemoryCount - 1, false)->address, ToneMemoryAddress(63));
}

TEST_F(ToneLibraryTest, AMidiFileIsReadWhenTheFileIsNoExclusiveFile) {
    using namespace testsupport;
    const Bytes smf =
        Concat({SmfHeader(1),
                Track(Concat({SysExEvent(DataSet(0x040000, Tone("Midi Tone "))), EndOfTrack()}))});
    tones_.Reset();
    ASSERT_EQ(tones_.Load(Write("tone.mid", smf)), FileStatus::Read);
    EXPECT_EQ(Listed(true), (std::vector<std::string>{"Midi Tone "}));
}

TEST_F(ToneLibraryTest, FilesWithoutTonesOrWithFaultsListNothing) {
    using namespace testsupport;
    tones_.Reset();
    // A readable file without tones is still a successful read, so callers must check the count as
    // well as the status.
    EXPECT_EQ(tones_.Load(Write("system.syx", DataSet(0x100000, Bytes(23, 1)))), FileStatus::Read);
    EXPECT_EQ(tones_.ListedCount(), 0);

    tones_.Reset();
    EXPECT_EQ(tones_.Load((scratch_.Path() / "absent.syx").string()), FileStatus::ReadError);
    EXPECT_EQ(tones_.ListedCount(), 0);

    // The file ends inside the second tone's exclusive event.
    Bytes cut =
        Concat({SmfHeader(1),
                Track(Concat({SysExEvent(DataSet(0x040000, Tone("Kept      "))),
                              SysExEvent(DataSet(0x040200, Tone("Cut       "))), EndOfTrack()}))});
    // The end of track takes a few bytes and the second event more than 246, so removing 100 cuts
    // into that event and leaves the first whole.
    cut.resize(cut.size() - 100);
    tones_.Reset();
    EXPECT_EQ(tones_.Load(Write("cut.mid", cut)), FileStatus::ReadError);
    EXPECT_EQ(tones_.ListedCount(), 0);
    EXPECT_EQ(tones_.Library().size(), 1u); // read before the fault, kept unlisted
}

TEST_F(ToneLibraryTest, ASecondLoadReplacesTheFirstFilesTones) {
    tones_.Reset();
    ASSERT_EQ(tones_.Load(Write("one.syx", DataSet(0x040000, Tone("First     ")))),
              FileStatus::Read);
    tones_.Reset();
    // The new file reuses address 0x040000, yet nothing of the first tone may remain after the
    // Reset above.
    ASSERT_EQ(
        tones_.Load(Write("two.syx", testsupport::Concat({DataSet(0x040000, Tone("Second    ")),
                                                          DataSet(0x040200, Tone("Third     "))}))),
        FileStatus::Read);
    EXPECT_EQ(Listed(false), (std::vector<std::string>{"Second    ", "Third     "}));
}

} // namespace
} // namespace varnock
