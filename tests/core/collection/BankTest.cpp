/*
 * Puts patches, timbres and tones into a bank and checks that the tone references inside the
 * records follow their tones. The fixture writes one small library file and reads it back through
 * Records; EntryNamed then picks the entries that the tests place with Put. A patch or timbre
 * names its tone by group and zero-based number, so placing, swapping or clearing a tone changes
 * bytes in other slots or raises a problem text. The later tests check what the bank sends out and
 * what it takes in from a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collection/Bank.h"
#include "core/collection/RecordFinder.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ScratchFolder.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// Names are passed padded with spaces to ten characters, while the records read back carry the
// trimmed name: "GlassBell " is later looked up as "GlassBell".
Bytes Tone(const std::string& name, std::uint8_t seed) {
    return NamedRecord(kToneRecordSize, 0, name, seed);
}

// The tone numbers count from 0, so kGroupI with 4 means i05 and kGroupA with 7 means a08.
Bytes Patch(const std::string& name, std::uint8_t lowerGroup, std::uint8_t lower,
            std::uint8_t upperGroup, std::uint8_t upper) {
    Bytes patch = NamedRecord(kPatchRecordSize, kPatchName, name, 7);
    // The references are written after the record is filled, so they replace whatever the fill put
    // there. Group and number stand in neighbouring bytes.
    patch[kPatchLowerTone] = lowerGroup;
    patch[kPatchLowerTone + 1] = lower;
    patch[kPatchUpperTone] = upperGroup;
    patch[kPatchUpperTone + 1] = upper;
    return patch;
}

// The records of a file as the collection hands them over, bytes and all.
std::vector<IndexedRecord> Records(const fs::path& path) {
    LibraryList library;
    LibraryState state;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a failed read the function still returns whatever was found.
    EXPECT_EQ(ReadLibraryFile(library, state, nullptr, path.string()), FileStatus::Read);
    std::vector<IndexedRecord> records;
    for (const CollectionRecord& found : FindRecords(library)) {
        IndexedRecord record;
        record.kind = found.kind;
        record.name = found.name;
        record.position = found.position;
        // The path comes from the caller and is needed: the problem texts name the file, as in
        // "i05 of old.syx".
        record.path = path.string();
        record.address = found.address;
        record.fullPrint = found.fullPrint;
        record.soundPrint = found.soundPrint;
        record.bytes = found.bytes;
        records.push_back(std::move(record));
    }
    return records;
}

BankEntry EntryNamed(const std::vector<IndexedRecord>& records, RecordKind kind,
                     const std::string& name) {
    // BankEntries gets the file's whole record list, not just the wanted record, because a patch's
    // tone has to be found among the records beside it.
    for (const BankEntry& entry : BankEntries(records)) {
        // The name alone isn't enough: the timbre playing i06 goes by its tone's name, so "Warm
        // Pad" is both a tone and a timbre here.
        if (entry.kind == kind && entry.name == name) {
            return entry;
        }
    }
    ADD_FAILURE() << "no record " << name;
    return {};
}

// Gives group and number as a pair. The slot must be filled, since the result of At is
// dereferenced without a check.
std::pair<int, int> UpperTone(const Bank& bank, int slot) {
    const Bytes& bytes = bank.At(BankArea::Patches, slot)->bytes;
    return {bytes[kPatchUpperTone], bytes[kPatchUpperTone + 1]};
}

struct BankTest : ::testing::Test {
    BankTest() {
        // The folder has to exist before WriteBytes puts the file into it.
        fs::create_directories(scratch.Path());
        // Tone memory i05 and i06, a patch playing a built-in tone below and
        // i05 above, a timbre playing i06.
        Bytes slot5 = Tone("GlassBell ", 1);
        // This tone fills its whole memory slot, zeros after the record, while the other is sent
        // at record length. Both must come back as plain tone records.
        slot5.resize(kToneMemorySlotSize, 0);
        WriteBytes(
            file,
            Concat(
                {DataSet(ToneMemoryAddress(4), slot5),
                 DataSet(ToneMemoryAddress(5), Tone("Warm Pad  ", 2)),
                 DataSet(PatchMemoryAddress(3), Patch("Bell Pad        ", kGroupA, 7, kGroupI, 4)),
                 DataSet(TimbreMemoryAddress(9), Bytes{kGroupI, 5, 24, 50, 12, 0, 1, 0})}));
        records = Records(file);
    }

    ScratchFolder scratch{"bank"};
    // Built from scratch, so it must stay declared after it: members are initialised in the order
    // of declaration.
    fs::path file = scratch.Path() / "old.syx";
    std::vector<IndexedRecord> records;
    Bank bank;
};

// The patch follows its tone wherever the tone is placed or moved; its
// built-in tone is left alone.
TEST_F(BankTest, APatchKeepsPlayingItsToneWhenTheToneMoves) {
    bank.Put(BankArea::Patches, 0, EntryNamed(records, RecordKind::Patch, "Bell Pad"));
    // One problem, not two: the upper tone i05 has no slot yet, while the lower one is built in
    // and needs none.
    ASSERT_EQ(bank.Problems().size(), 1u);
    EXPECT_EQ(bank.Problems()[0].text,
              "Patch A11 - 1 \"Bell Pad\": its upper tone \"GlassBell\" (i05 of old.syx) is in no "
              "tone slot of the bank; it plays whatever i05 holds");

    // Slot 19 is i20. Placing the tone rewrites the patch that was put earlier, so the order of
    // the two Put calls doesn't matter.
    bank.Put(BankArea::Tones, 19, EntryNamed(records, RecordKind::Tone, "GlassBell"));
    EXPECT_TRUE(bank.Problems().empty());
    EXPECT_EQ(UpperTone(bank, 0), std::make_pair(int{kGroupI}, 19));
    // Slot 2 is empty, so this swap is a plain move from i20 to i03, and the reference goes from
    // 19 to 2.
    bank.Swap(BankArea::Tones, 19, 2);
    EXPECT_EQ(UpperTone(bank, 0), std::make_pair(int{kGroupI}, 2));
    EXPECT_EQ(bank.At(BankArea::Patches, 0)->bytes[kPatchLowerTone + 1], 7);
    EXPECT_EQ(bank.ReferenceText(BankArea::Patches, 0),
              "lower tone a08 ElecPiano4, upper tone i03 GlassBell");

    // A renamed copy sounds the same, so the patch plays it.
    BankEntry renamed = EntryNamed(records, RecordKind::Tone, "GlassBell");
    CollectionRecord copy{RecordKind::Tone, {}, {}, 0, renamed.bytes};
    std::copy_n("Glass Two ", kToneNameLength, copy.bytes.begin());
    // Works out the prints again from the changed bytes; without it the copy would keep the zeros
    // it was built with.
    DescribeRecord(copy);
    // Guards the test itself: if the new name didn't change the full print, the step below would
    // match an identical record and prove nothing.
    ASSERT_NE(copy.fullPrint, renamed.fullPrint);
    renamed.bytes = copy.bytes;
    renamed.fullPrint = copy.fullPrint;
    renamed.soundPrint = copy.soundPrint;
    bank.Clear(BankArea::Tones, 2);
    EXPECT_EQ(bank.Problems().size(), 1u);
    bank.Put(BankArea::Tones, 40, renamed);
    EXPECT_TRUE(bank.Problems().empty());
    EXPECT_EQ(UpperTone(bank, 0), std::make_pair(int{kGroupI}, 40));
}

// A record whose file did not hold the tone it plays is never rewritten
// blindly: the bank says so.
TEST_F(BankTest, AToneItsFileDidNotHoldIsToldAsUnknown) {
    const fs::path alone = scratch.Path() / "timbres.syx";
    // Number 8 is i09, and the file holds this one timbre and no tones.
    WriteBytes(alone, DataSet(TimbreMemoryAddress(64), Bytes{kGroupI, 8, 24, 50, 12, 0, 1, 0}));
    const std::vector<BankEntry> entries = BankEntries(Records(alone));
    ASSERT_EQ(entries.size(), 1u);
    bank.Put(BankArea::Timbres, 64, entries[0]);
    ASSERT_EQ(bank.Problems().size(), 1u);
    EXPECT_EQ(bank.Problems()[0].text,
              "Timbre B11 - 65 \"i09\": its tone i09 is not in timbres.syx, so which sound it "
              "means is not known; it plays whatever i09 holds");
    EXPECT_EQ(bank.At(BankArea::Timbres, 64)->bytes[kTimbreToneNumber], 8);
}

// What goes out: each filled slot once at its own address, tones first, the
// references as rewritten; empty slots send nothing.
TEST_F(BankTest, TheBankGoesOutAsOneDataSetPerFilledSlot) {
    EXPECT_TRUE(bank.Empty());
    // The slots are filled out of order, and the timbre before its tone, so the order checked
    // below must come from AppendTo.
    bank.Put(BankArea::Timbres, 127, EntryNamed(records, RecordKind::Timbre, "Warm Pad"));
    bank.Put(BankArea::Tones, 63, EntryNamed(records, RecordKind::Tone, "Warm Pad"));
    bank.Put(BankArea::Patches, 64, EntryNamed(records, RecordKind::Patch, "Bell Pad"));
    bank.Put(BankArea::Tones, 0, EntryNamed(records, RecordKind::Tone, "GlassBell"));
    EXPECT_FALSE(bank.Empty());
    LibraryList library;
    bank.AppendTo(library);
    ASSERT_EQ(library.size(), 4u);
    const std::pair<SynthAddress, std::size_t> expected[] = {
        {ToneMemoryAddress(0), kToneRecordSize},
        {ToneMemoryAddress(63), kToneRecordSize},
        {TimbreMemoryAddress(127), kTimbreMemoryRecordSize},
        {PatchMemoryAddress(64), kPatchRecordSize},
    };
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library[i].address, expected[i].first) << i;
        EXPECT_EQ(library[i].length, expected[i].second) << i;
    }
    // The timbre played i06 in its file; that tone now sits in slot 63. Likewise the patch's i05
    // became slot 0.
    EXPECT_EQ(EntryData(library[2])[kTimbreToneNumber], 63);
    EXPECT_EQ(EntryData(library[3])[kPatchUpperTone + 1], 0);
    EXPECT_EQ(EntryData(library[0]), Tone("GlassBell ", 1));
}

// A library file opens into the slots it would load; its temporary areas
// have none in a bank. A file that cannot be read changes nothing.
TEST_F(BankTest, AFileOpensIntoTheSlotsItLoads) {
    const fs::path both = scratch.Path() / "both.syx";
    WriteBytes(both, Concat({ReadWholeFile(file), DataSet(kToneTempStart, Tone("Temp Tone ", 3))}));
    // Something for the file to replace: slot 0 is not among the slots it loads, yet must be empty
    // afterwards.
    bank.Put(BankArea::Tones, 0, EntryNamed(records, RecordKind::Tone, "Warm Pad"));
    const BankFileResult result = ReadBankFile(both.string(), bank);
    EXPECT_EQ(result.status, FileStatus::Read);
    // Two tones, a patch and a timbre are placed; the temporary tone is the one left out.
    EXPECT_EQ(result.placed, 4);
    EXPECT_EQ(result.leftOut, 1);
    EXPECT_FALSE(bank.At(BankArea::Tones, 0));
    EXPECT_EQ(bank.At(BankArea::Tones, 4)->name, "GlassBell");
    EXPECT_EQ(bank.At(BankArea::Tones, 4)->position, "tone memory i05");
    EXPECT_EQ(bank.At(BankArea::Timbres, 9)->name, "Warm Pad");
    EXPECT_EQ(UpperTone(bank, 3), std::make_pair(int{kGroupI}, 4));
    EXPECT_TRUE(bank.Problems().empty());

    // The tone from the earlier read must still be in slot 4 after this failure.
    EXPECT_EQ(ReadBankFile((scratch.Path() / "none.syx").string(), bank).status,
              FileStatus::ReadError);
    EXPECT_TRUE(bank.At(BankArea::Tones, 4));
}

} // namespace
} // namespace varnock::testsupport
