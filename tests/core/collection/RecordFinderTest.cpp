#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collection/RecordFinder.h"
#include "core/synth/MemoryMap.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

std::vector<CollectionRecord> Found(const Bytes& file) {
    LoadedLibrary loaded;
    EXPECT_EQ(ReadSyx(loaded, file), FileStatus::Read);
    return FindRecords(loaded.library);
}

Bytes Tone(const std::string& name, std::uint8_t seed) {
    return NamedRecord(kToneRecordSize, 0, name, seed);
}

struct SingleCase {
    const char* what;
    SynthAddress address;
    Bytes data;
    RecordKind kind;
    const char* position;
    const char* name;
};

// Where a single data set lands, and what it is called there.
TEST(RecordFinder, NamesTheRecordOfEachArea) {
    Bytes slot = Tone("Slot Five ", 3);
    slot.resize(kToneMemorySlotSize, 0);
    const SingleCase cases[] = {
        {"tone temp", 0x040176, Tone("Temp Two  ", 1), RecordKind::Tone, "tone temp 2", "Temp Two"},
        {"tone memory slot", 0x080800, slot, RecordKind::Tone, "tone memory i05", "Slot Five"},
        {"loose tone", 0x0A0000, Tone("Elsewhere ", 2), RecordKind::Tone, "tone @ 0xa0000",
         "Elsewhere"},
        {"patch memory", 0x070000, NamedRecord(38, 21, "Brass Section   ", 4), RecordKind::Patch,
         "patch A11 - 1", "Brass Section"},
        {"patch temp", 0x030400, NamedRecord(38, 21, "Now Playing     ", 5), RecordKind::Patch,
         "patch temp", "Now Playing"},
        {"timbre bank B", 0x050400, Ramp(8), RecordKind::Timbre, "timbre B11 - 65", "AcouPiano2"},
        {"timbre temp", 0x030010, Ramp(16), RecordKind::Timbre, "timbre temp 2", "AcouPiano2"},
        {"system", 0x100000, Ramp(50), RecordKind::System, "system", ""},
    };
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CollectionRecord> records = Found(DataSet(c.address, c.data));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].kind, c.kind);
        EXPECT_EQ(records[0].position, c.position);
        EXPECT_EQ(records[0].name, c.name);
        EXPECT_EQ(records[0].address, c.address);
        EXPECT_EQ(records[0].bytes.size(), c.kind == RecordKind::Tone ? 246u : c.data.size());
    }
}

// A dump of patch memory in 256-byte pieces: 128 patches, most of which
// straddle two pieces, each taken whole from where it lies.
// A timbre has no name of its own: it is named after the tone it plays, a
// memory tone by the file's own tone memory where the file holds it.
TEST(RecordFinder, NamesATimbreAfterItsTone) {
    Bytes slot = Tone("Own Tone  ", 3);
    slot.resize(kToneMemorySlotSize, 0);
    const auto timbre = [](std::uint8_t group, std::uint8_t number) {
        Bytes bytes = Ramp(8);
        bytes[kTimbreToneGroup] = group;
        bytes[kTimbreToneNumber] = number;
        return bytes;
    };
    Bytes timbres = timbre(kGroupI, 4);
    for (const Bytes& more : {timbre(kGroupB, 0), timbre(kGroupR, 2), timbre(kGroupI, 8)}) {
        timbres.insert(timbres.end(), more.begin(), more.end());
    }
    // The timbres come before the tone they name.
    Bytes file = DataSet(kTimbreMemoryStart, timbres);
    const Bytes tone = DataSet(0x080800, slot);
    file.insert(file.end(), tone.begin(), tone.end());
    const std::vector<CollectionRecord> records = Found(file);
    ASSERT_EQ(records.size(), 5u);
    std::vector<std::string> names;
    for (const CollectionRecord& record : records) {
        names.push_back(record.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Own Tone", "Fantasy", "OpenHiHat1", "i09", "Own Tone"}));
}

TEST(RecordFinder, JoinsPiecesOfARunAndCutsItAtRecordBoundaries) {
    Bytes patches;
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        std::string name = "Patch " + std::to_string(slot);
        name.resize(kPatchNameLength, ' ');
        const Bytes patch = NamedRecord(38, 21, name, slot & 0x7F);
        patches.insert(patches.end(), patch.begin(), patch.end());
    }
    Bytes file;
    for (std::size_t at = 0; at < patches.size(); at += 256) {
        const Bytes piece(patches.begin() + static_cast<std::ptrdiff_t>(at),
                          patches.begin() + static_cast<std::ptrdiff_t>(at + 256));
        file = Concat({file, DataSet(OffsetAddress(kPatchMemoryStart, at), piece)});
    }
    const std::vector<CollectionRecord> records = Found(file);
    ASSERT_EQ(records.size(), 128u);
    EXPECT_EQ(records[7].name, "Patch 7");
    EXPECT_EQ(records[7].position, "patch A18 - 8");
    EXPECT_EQ(records[7].dataSet, 1); // 266 to 303 begins in the second piece
    EXPECT_EQ(records[127].position, "patch B88 - 128");
    EXPECT_EQ(Bytes(records[6].bytes.begin(), records[6].bytes.end()),
              Bytes(patches.begin() + 6 * 38, patches.begin() + 7 * 38));
}

// Only whole records count: a run that starts or stops inside one leaves it
// out, and data sets that do not follow each other in memory do not join.
TEST(RecordFinder, LeavesOutRecordsCutOffByTheRun) {
    const Bytes patches = Ramp(38 * 3);
    const Bytes middle(patches.begin() + 10, patches.end() - 10);
    EXPECT_EQ(Found(DataSet(OffsetAddress(kPatchMemoryStart, 10), middle)).size(), 1u);
    const Bytes first(patches.begin(), patches.begin() + 20);
    const Bytes rest(patches.begin() + 20, patches.begin() + 38);
    // The second half is there, but not straight after the first.
    EXPECT_TRUE(
        Found(Concat({DataSet(kPatchMemoryStart, first), DataSet(kSystemAreaStart, Ramp(10)),
                      DataSet(OffsetAddress(kPatchMemoryStart, 20), rest)}))
            .empty());
    EXPECT_EQ(Found(Concat({DataSet(kPatchMemoryStart, first),
                            DataSet(OffsetAddress(kPatchMemoryStart, 20), rest)}))
                  .size(),
              1u);
}

// The same sound under another name keeps its sound digest and changes the
// full one; a change in the sound changes both.
TEST(RecordFinder, SoundDigestLeavesOutTheName) {
    const auto print = [](const Bytes& data, SynthAddress address) {
        return Found(DataSet(address, data)).at(0);
    };
    const CollectionRecord tone = print(Tone("Strings   ", 9), 0x040000);
    const CollectionRecord renamed = print(Tone("My Strings", 9), 0x080000);
    const CollectionRecord other = print(Tone("Strings   ", 10), 0x040000);
    EXPECT_EQ(tone.soundPrint, renamed.soundPrint);
    EXPECT_NE(tone.fullPrint, renamed.fullPrint);
    EXPECT_NE(tone.soundPrint, other.soundPrint);
    EXPECT_NE(tone.fullPrint, other.fullPrint);

    const CollectionRecord patch = print(NamedRecord(38, 21, "One", 1), kPatchTempStart);
    const CollectionRecord patchRenamed = print(NamedRecord(38, 21, "Two", 1), kPatchTempStart);
    EXPECT_EQ(patch.soundPrint, patchRenamed.soundPrint);
    EXPECT_NE(patch.fullPrint, patchRenamed.fullPrint);
}

} // namespace
} // namespace varnock::testsupport
