/*
 * Checks storing a temporary area into a memory slot of the virtual instrument, where the old
 * record is saved first so that the store can be undone. A fixture test edits the source area,
 * notes the slot's bytes, calls StoreWithBackup, and compares the slot, the history, the prompts
 * or the backup file with what it noted. Answers to expected prompts are queued before the store
 * that asks for them. The last test needs no instrument: it writes records straight into a
 * BackupFolder and looks at which files survive its size cap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/history/BackedUpStore.h"
#include "core/history/BackupFolder.h"
#include "core/history/History.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/RequestData.h"
#include "core/select/StoreToSynth.h"
#include "tests/core/history/VirtualLinkTest.h"
#include "tests/support/ScratchFolder.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class BackedUpStoreTest : public VirtualLinkTest {
  protected:
    // The base SetUp fills memory_ from the instrument after history_ was built on it, so Reset
    // has to come second to make that image the starting point. Otherwise the bytes just read
    // would count as an uncommitted change.
    void SetUp() override {
        VirtualLinkTest::SetUp();
        history_.Reset();
    }
    Bytes Slot(SlotKind kind, int slot) {
        // Messages already sent may still be waiting to be applied, so the slot is read once the
        // device is idle. The bytes are copied inside the callback, which keeps the returned
        // record unchanged by later stores.
        midi_->Device().WaitIdle();
        return midi_->Device().With([&](VirtualD10& d) {
            const auto range = d.Memory().Range(SlotAddress(kind, slot), SlotRecordSize(kind));
            return Bytes(range.begin(), range.end());
        });
    }
    // Changes the temporary area a store copies, on the instrument and in
    // the image, so the store overwrites the slot with something new.
    void ChangeSource(const StoreTarget& target) {
        std::uint8_t* first = memory_.toneTemps[target.source].data();
        SynthAddress address = ToneTempAddress(target.source, 0);
        if (target.kind == SlotKind::Patch) {
            first = memory_.patchTemp.data();
            address = kPatchTempStart;
        } else if (target.kind == SlotKind::Timbre) {
            first = memory_.partTimbres[target.source].bytes.data();
            address = TimbreTempAddress(target.source);
        }
        // A name character for patches and tones, the tone number for timbres.
        const int offset = target.kind == SlotKind::Patch ? kPatchName : 1;
        // Switching between Q and R changes the byte whatever it held: an 'A' or 'R' becomes 'Q',
        // a 'Q' becomes 'R'.
        first[offset] = static_cast<std::uint8_t>(first[offset] == 'Q' ? 'R' : 'Q');
        SendByte(*link_, OffsetAddress(address, offset), first[offset]);
        // Committing here keeps the edit out of the store's own step, so one Undo takes back the
        // store and leaves the edited source in place.
        history_.Commit("Edit");
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            files.push_back(entry.path());
        }
        return files;
    }

    History history_{memory_, clock_};
    const ScratchFolder scratch_{"varnock-backups"};
    // Refers into scratch_, which must therefore be declared before it.
    const fs::path& folder_ = scratch_.Path();
};

TEST_F(BackedUpStoreTest, UndoingAStoreWritesTheOldRecordBackAndRedoTheNewOne) {
    // A row gives kind, source and slot: tone temp 0 goes to slot 4, the timbre of part 2 to slot
    // 70, the patch temp to slot 9.
    const StoreTarget targets[] = {
        {SlotKind::Tone, 0, 4}, {SlotKind::Timbre, 2, 70}, {SlotKind::Patch, 0, 9}};
    for (const StoreTarget& target : targets) {
        SCOPED_TRACE(SlotText(target.kind, target.slot));
        ChangeSource(target);
        const Bytes old = Slot(target.kind, target.slot);
        // Taken after the edit and before the store, so Undo has to bring back the whole image and
        // not just the slot on the instrument.
        const SynthMemory imageBefore = memory_;
        BackupFolder backups(folder_.string(), kDefaultBackupCap);

        ASSERT_EQ(StoreWithBackup(*link_, memory_, {&history_, &backups}, target),
                  StoreResult::Done);
        const Bytes stored = Slot(target.kind, target.slot);
        // If the store had changed nothing, the checks after Undo and Redo would pass without
        // proving anything.
        ASSERT_NE(stored, old);
        ASSERT_EQ(history_.Steps().back().label, "Store " + SlotText(target.kind, target.slot));

        ASSERT_EQ(history_.Undo(*link_), HistoryStatus::Done);
        EXPECT_EQ(Slot(target.kind, target.slot), old);
        EXPECT_EQ(std::memcmp(&memory_, &imageBefore, sizeof memory_), 0);
        ASSERT_EQ(history_.Redo(*link_), HistoryStatus::Done);
        EXPECT_EQ(Slot(target.kind, target.slot), stored);
    }
}

TEST_F(BackedUpStoreTest, TheBackupFileHoldsTheOldRecordAtTheSlotsAddress) {
    const StoreTarget target{SlotKind::Tone, 1, 4};
    ChangeSource(target);
    const Bytes old = Slot(SlotKind::Tone, 4);
    BackupFolder backups(folder_.string(), kDefaultBackupCap);
    ASSERT_EQ(StoreWithBackup(*link_, memory_, {&history_, &backups}, target), StoreResult::Done);

    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    const std::string oldName = RecordName(SlotKind::Tone, old, memory_);
    // The first 19 characters are not compared. Slot 4 is shown one-based as i05, and the name is
    // that of the overwritten tone, not of the one just stored.
    EXPECT_EQ(name.substr(19), " tone i05 " + oldName + ".syx") << name;
    LibraryList library;
    LibraryState state;
    state.prompter = &prompter_;
    ASSERT_EQ(ReadLibraryFile(library, state, nullptr, files[0].string()), FileStatus::Read);
    ASSERT_EQ(library.size(), 1u);
    const LibraryEntry& entry = library[0];
    EXPECT_EQ(entry.address, ToneMemoryAddress(4));
    EXPECT_EQ(Bytes(entry.data.get(), entry.data.get() + entry.length), old);
}

TEST_F(BackedUpStoreTest, AnUnansweredBackupRequestAsksBeforeStoring) {
    const StoreTarget target{SlotKind::Tone, 0, 7};
    ChangeSource(target);
    const Bytes old = Slot(SlotKind::Tone, 7);
    // Counted after ChangeSource has committed its edit, so a cancelled store must leave exactly
    // this number.
    const std::size_t steps = history_.Steps().size();
    CloseInput(*midi_, ports_.in); // the instrument's answers reach nobody

    prompter_.Answer(PromptButton::No);
    EXPECT_EQ(StoreWithBackup(*link_, memory_, {&history_, nullptr}, target),
              StoreResult::Cancelled);
    EXPECT_EQ(Slot(SlotKind::Tone, 7), old);
    EXPECT_EQ(history_.Steps().size(), steps);

    // Stored anyway, the slot cannot be read back either.
    prompter_.Answer({PromptButton::Yes, PromptButton::Ok});
    EXPECT_EQ(StoreWithBackup(*link_, memory_, {&history_, nullptr}, target),
              StoreResult::NotVerified);
    EXPECT_NE(Slot(SlotKind::Tone, 7), old);
    // One question from the cancelled store, then a question and a notice from the second.
    ASSERT_EQ(prompter_.Prompts().size(), 3u);
    EXPECT_NE(prompter_.Prompts()[0].text.find("tone i08"), std::string::npos);
    // The old record was never received, so the step has nothing to write back.
    EXPECT_EQ(history_.Undo(*link_), HistoryStatus::CannotUndo);
}

TEST_F(BackedUpStoreTest, AnUnwritableFolderAsksBeforeStoring) {
    // A plain file takes the folder's path, so no backup can be written there although the
    // instrument still answers.
    std::ofstream(folder_) << "a file where the folder should be";
    BackupFolder backups(folder_.string(), kDefaultBackupCap);
    const StoreTarget target{SlotKind::Tone, 0, 7};
    ChangeSource(target);
    const Bytes old = Slot(SlotKind::Tone, 7);
    prompter_.Answer(PromptButton::No);
    EXPECT_EQ(StoreWithBackup(*link_, memory_, {&history_, &backups}, target),
              StoreResult::Cancelled);
    EXPECT_EQ(Slot(SlotKind::Tone, 7), old);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
}

TEST_F(BackedUpStoreTest, VerificationFindsAnInstrumentThatIgnoresMemoryWrites) {
    const StoreTarget target{SlotKind::Patch, 0, 20};
    ChangeSource(target);
    const Bytes old = Slot(SlotKind::Patch, 20);
    midi_->Device().With([](VirtualD10& d) { d.SetMemoryProtect(true); });

    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(StoreWithBackup(*link_, memory_, {&history_, nullptr}, target),
              StoreResult::NotVerified);
    EXPECT_EQ(Slot(SlotKind::Patch, 20), old);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    const std::string& text = prompter_.Prompts()[0].text;
    // Slot 20 is bank 20 / 8 + 1 = 3 and number 20 % 8 + 1 = 5, hence A35. Position 0 means the
    // text opens with it.
    EXPECT_EQ(text.find("Patch A35"), 0u) << text;
    EXPECT_NE(text.find("memory protect"), std::string::npos) << text;

    // Unverified, nothing is said.
    EXPECT_EQ(StoreWithBackup(*link_, memory_, {&history_, nullptr, false}, target),
              StoreResult::Done);
    EXPECT_EQ(prompter_.Prompts().size(), 1u);

    midi_->Device().With([](VirtualD10& d) { d.SetMemoryProtect(false); });
    EXPECT_EQ(StoreWithBackup(*link_, memory_, {&history_, nullptr}, target), StoreResult::Done);
    EXPECT_EQ(prompter_.Prompts().size(), 1u);
}

TEST(BackupFolderTest, PruningRemovesTheOldestFilesBeyondTheCap) {
    const ScratchFolder scratch("varnock-prune");
    const fs::path& folder = scratch.Path();
    const SlotRecord record{SlotKind::Tone, 0, Bytes(kToneRecordSize, 1), {}};
    // A file holds one data set: the record plus 8 bytes before it and 2 after. The cap below fits
    // two such files exactly, so writing T2 pushes out T0 and writing T3 pushes out T1.
    const std::uint64_t fileSize = kToneRecordSize + 10;
    BackupFolder backups(folder.string(), 2 * fileSize);
    const std::time_t start = 1'800'000'000;
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(backups.Write(record, "T" + std::to_string(i), start + i).empty());
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared by
    // position.
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], BackupFileName(record, "T2", start + 2));
    EXPECT_EQ(left[1], BackupFileName(record, "T3", start + 3));
}

} // namespace
} // namespace varnock::testsupport
