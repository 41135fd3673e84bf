/*
 * Checks the path from a selection of save items to a finished library file. A selection is a bit
 * mask that SaveBlocks turns into an ordered list of addresses and lengths; SaveLibraryBlocks
 * requests those blocks and hands the replies to a writer, and SaveLibraryFile wraps that in a
 * real file that replaces the old one only on success. The engine tests write to memory, and the
 * file tests use a temporary folder to see that a failed or stopped save leaves the old content
 * and no stray file behind.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "core/library/LibrarySave.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/MidiFileWriter.h"
#include "core/library/SaveData.h"
#include "core/midi/SysExMessage.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

std::uint32_t Select(std::initializer_list<const char*> items) {
    std::uint32_t selection = 0;
    for (const char* item : items) {
        const int bit = SaveDataItem(item);
        EXPECT_GE(bit, 0) << item;
        selection |= 1u << bit;
    }
    return selection;
}

std::vector<SynthAddress> Addresses(const std::vector<SaveBlock>& blocks) {
    std::vector<SynthAddress> out;
    out.reserve(blocks.size());
    for (const SaveBlock& b : blocks) {
        out.push_back(b.address);
    }
    return out;
}

TEST(SaveBlocks, SingleAreas) {
    EXPECT_EQ(SaveBlocks(Select({"SYSTEM"})), (std::vector<SaveBlock>{{0x100000, 50}}));
    EXPECT_EQ(SaveBlocks(Select({"PATCH TEMP AREA"})), (std::vector<SaveBlock>{{0x030400, 38}}));
    // Tone temps are 246 bytes long and addresses carry at 128: 246 = 1 * 128 + 118, so the second
    // one starts at 04 01 76.
    EXPECT_EQ(SaveBlocks(Select({"TONE TEMP 2"})), (std::vector<SaveBlock>{{0x040176, 246}}));
    // The eighth part lies 7 * 16 = 112 bytes in, which is 0x70 and still fits the low byte.
    EXPECT_EQ(SaveBlocks(Select({"TIMBRE TEMP 8"})), (std::vector<SaveBlock>{{0x030070, 16}}));
    EXPECT_EQ(Addresses(SaveBlocks(Select({"TIMBRE MEMORY bank B"}))),
              (std::vector<SynthAddress>{0x050400, 0x050500, 0x050600, 0x050700}));

    const std::vector<SaveBlock> high = SaveBlocks(Select({"TONE MEMORY i33-i64"}));
    ASSERT_EQ(high.size(), 32u);
    for (std::size_t i = 0; i < high.size(); ++i) {
        // Plain addition is enough here because the step leaves the low byte at 0 and the middle
        // byte ends at 7E, so no carry is needed.
        EXPECT_EQ(high[i], (SaveBlock{static_cast<SynthAddress>(0x084000 + 0x200 * i), 246}));
    }
    EXPECT_EQ(high.back().address, 0x087E00u);

    const std::vector<SaveBlock> patches = SaveBlocks(Select({"PATCH MEMORY bank B"}));
    ASSERT_EQ(patches.size(), 64u);
    // Bank B starts at patch 64: 64 * 38 = 2432 = 19 * 128, hence 13 in the middle byte and 00 in
    // the low one.
    EXPECT_EQ(patches[0].address, 0x071300u);
    EXPECT_EQ(patches[1].address, 0x071326u);
    // Four patches on is 152 bytes, or 128 + 24, so 13 00 becomes 14 18.
    EXPECT_EQ(patches[4].address, 0x071418u) << "carried across the 7-bit byte";
    EXPECT_EQ(patches[63].address, OffsetAddress(0x070000, 127 * 38));
}

TEST(SaveBlocks, AreaItemsAndSingleItemsAreTheSameBits) {
    // Asking for the whole area and one of its parts must not save that part twice: eight blocks
    // come back, not nine.
    const std::vector<SaveBlock> parts = SaveBlocks(Select({"TIMBRE TEMP AREA", "TIMBRE TEMP 3"}));
    ASSERT_EQ(parts.size(), 8u);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(parts[static_cast<std::size_t>(p)],
                  (SaveBlock{static_cast<SynthAddress>(0x030000 + 16 * p), 16}));
    }
    EXPECT_EQ(SaveBlocks(Select({"TONE TEMP AREA", "TONE TEMP 8"})).size(), 8u);
    // The area keeps its own bit 0 and adds bits 7 to 14, one for each of the eight tone temps.
    EXPECT_EQ(ExpandSaveSelection(1u << kSaveToneTempArea), 0x7F81u);
}

TEST(SaveBlocks, EverythingInSaveOrder) {
    // All 26 items set. The total is 64 tones, 8 timbre temps, 8 timbre memory blocks, 1 patch
    // temp, 128 patches, 1 system block and 8 tone temps, which is 218.
    const std::vector<SaveBlock> all = SaveBlocks((1u << 26) - 1);
    ASSERT_EQ(all.size(), 218u);
    // Index and block at the start of each run, plus the very last one, so a group that moves or
    // changes size shows up. The last tone temp is 7 * 246 = 1722 bytes in, or 13 * 128 + 58,
    // hence 04 0D 3A.
    const std::pair<std::size_t, SaveBlock> firsts[] = {
        {0, {0x080000, 246}},   {32, {0x084000, 246}},  {64, {0x030000, 16}},
        {72, {0x050000, 128}},  {76, {0x050400, 128}},  {80, {0x030400, 38}},
        {81, {0x070000, 38}},   {145, {0x071300, 38}},  {209, {0x100000, 50}},
        {210, {0x040000, 246}}, {217, {0x040D3A, 246}},
    };
    for (const auto& [index, block] : firsts) {
        EXPECT_EQ(all[index], block) << index;
    }
}

TEST(SaveDataItem, NamesTheLines) {
    EXPECT_EQ(SaveDataItem("TONE TEMP AREA"), 0);
    EXPECT_EQ(SaveDataItem("SYSTEM"), 6);
    EXPECT_EQ(SaveDataItem("TIMBRE TEMP 1"), 15);
    EXPECT_EQ(SaveDataItem("PATCH MEMORY bank B"), 25);
    // The match is case-sensitive, and an unknown name gives -1 rather than a default line.
    EXPECT_EQ(SaveDataItem("system"), -1);
    // Used as an index, the count of items before the patch lines names the first of those lines.
    EXPECT_EQ(kSaveDataItems[kSaveDataItemsWithoutPatches], "PATCH TEMP AREA");
}

using SaveEngineTest = ScriptedLinkFixture;

TEST_F(SaveEngineTest, SystemOnlyIsOneMessageAsTheInstrumentSentIt) {
    instrument_.Fill(0x100000, Ramp(50, 3));
    MemoryByteSink sink;
    auto writer = MakeLibraryWriter(LibraryFileType::Exclusive, sink);
    const SaveOutcome outcome = SaveLibraryBlocks(link_, Select({"SYSTEM"}), *writer);
    EXPECT_EQ(outcome.error, SaveError::Done);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(sink.bytes, DataSet(0x100000, Ramp(50, 3)));
    // A data set message carries 10 bytes around its data: 5 up to the command, 3 of address, the
    // checksum and the closing F7. So 50 bytes make 60.
    EXPECT_EQ(sink.bytes.size(), 60u);
    EXPECT_EQ(instrument_.Requests(), (std::vector<std::pair<SynthAddress, int>>{{0x100000, 50}}));
}

TEST_F(SaveEngineTest, ACancelledBlockIsLeftOutAndTheSaveGoesOn) {
    // The second of the eight parts gives no answer, so blocks before and after it can show
    // whether the save went on.
    instrument_.For(0x030010).silent = true;
    prompter_.Answer(PromptButton::Cancel);
    MemoryByteSink sink;
    auto writer = MakeLibraryWriter(LibraryFileType::Exclusive, sink);
    const SaveOutcome outcome = SaveLibraryBlocks(link_, Select({"TIMBRE TEMP AREA"}), *writer);
    EXPECT_EQ(outcome.error, SaveError::Done);
    EXPECT_EQ(outcome.written, 7);
    EXPECT_EQ(outcome.skipped, 1);
    // Each 16-byte part takes 26 bytes as a message, and seven of the eight came.
    EXPECT_EQ(sink.bytes.size(), 7u * 26);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Sysex Request Timeout");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::RetryCancel);
}

TEST_F(SaveEngineTest, ACancelledBlockEndsTheSaveWhenItMayNotBeLeftOut) {
    instrument_.For(0x030010).silent = true;
    prompter_.Answer(PromptButton::Cancel);
    MemoryByteSink sink;
    auto writer = MakeLibraryWriter(LibraryFileType::Exclusive, sink);
    // The last argument changes the outcome of the same silent block: by default it is left out,
    // while EndSave makes it the end of the whole save.
    const SaveOutcome outcome = SaveLibraryBlocks(link_, Select({"TIMBRE TEMP AREA"}), *writer,
                                                  nullptr, MissingBlocks::EndSave);
    EXPECT_EQ(outcome.error, SaveError::BlockMissing);
    // Only the part before the silent one was written.
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.skipped, 1);
    ASSERT_FALSE(instrument_.Requests().empty());
    EXPECT_EQ(instrument_.Requests().back().first, 0x030010u)
        << "nothing asked after the block left out";
}

// Takes a fixed number of bytes, then refuses.
class FillingSink : public MemoryByteSink {
  public:
    explicit FillingSink(std::size_t room) : room_(room) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        // A piece that would go past the room is refused whole and leaves the bytes already taken
        // as they were.
        return bytes.size() + size <= room_ && MemoryByteSink::Write(data, size);
    }

  private:
    std::size_t room_;
};

TEST_F(SaveEngineTest, AFailedWriteEndsTheSaveAtOnce) {
    // Room for three 26-byte messages and 10 bytes of the fourth. The fourth block is still
    // requested, since its write can fail only after the reply came.
    FillingSink sink(3 * 26 + 10);
    auto writer = MakeLibraryWriter(LibraryFileType::Exclusive, sink);
    const SaveOutcome outcome = SaveLibraryBlocks(link_, Select({"TIMBRE TEMP AREA"}), *writer);
    EXPECT_EQ(outcome.error, SaveError::WriteFailed);
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(instrument_.Requests().size(), 4u) << "no request after the failed write";
}

TEST_F(SaveEngineTest, ReportsProgress) {
    ProgressRecorder progress;
    MemoryByteSink sink;
    auto writer = MakeLibraryWriter(LibraryFileType::Midi, sink);
    SaveLibraryBlocks(link_, Select({"SYSTEM", "PATCH TEMP AREA"}), *writer, &progress);
    EXPECT_EQ(progress.seen, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"Saving block 1 of 2", "Saving block 2 of 2", ""}));
}

TEST(CheckSaveSelection, AnEmptySelectionIsRefused) {
    testsupport::ScriptedPrompter prompter;
    // A selection with any item passes without a box, so no answer is queued until the empty one
    // below.
    EXPECT_TRUE(CheckSaveSelection(prompter, 1u << kSaveSystem));
    EXPECT_TRUE(prompter.Prompts().empty());
    prompter.Answer(PromptButton::Ok);
    EXPECT_FALSE(CheckSaveSelection(prompter, 0));
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(prompter.Prompts()[0].text, "Nothing selected!");
    EXPECT_EQ(prompter.Prompts()[0].caption, "Varnock");
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Exclamation);
}

// Saves into a real folder that holds an old library.
class SaveFileTest : public ScriptedLinkFixture {
  protected:
    void SetUp() override {
        // This override hides the base SetUp, so it has to be called or the preparation done there
        // would be skipped.
        ScriptedLinkFixture::SetUp();
        // Process id and test name keep runs side by side out of each other's folder. Whatever an
        // earlier run with the same name left is removed before the folder is made.
        folder_ = fs::temp_directory_path() /
                  ("varnock-save-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "old.syx").string();
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the test goes on.
        std::ofstream(path_, std::ios::binary) << "old library";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Reads the file as raw bytes, without newline translation, so binary library data can be
    // compared exactly.
    std::string Contents() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts every entry in the folder. One means just the library; a temporary file left behind
    // would make it two.
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    void ExpectSaveErrorBox(std::size_t index, const std::string& text) {
        // Guards the access below. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_GT(prompter_.Prompts().size(), index);
        const Prompt& box = prompter_.Prompts()[index];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "Varnock");
        EXPECT_EQ(box.icon, PromptIcon::Exclamation);
    }

    fs::path folder_;
    std::string path_;
};

TEST_F(SaveFileTest, ReplacesTheOldFileWhenTheSaveSucceeds) {
    instrument_.Fill(0x100000, Ramp(50));
    const SaveOutcome outcome =
        SaveLibraryFile(link_, path_, LibraryFileType::Exclusive, "", Select({"SYSTEM"}));
    EXPECT_EQ(outcome.error, SaveError::Done);
    const Bytes expected = DataSet(0x100000, Ramp(50));
    EXPECT_EQ(Contents(), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(FilesInFolder(), 1u);
    // A save with nothing missing ends without any box.
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(SaveFileTest, KeepsTheOldFileWhenTheInstrumentStopsAnswering) {
    instrument_.SwitchOff();
    // The block right after one without answer asks no box of its own.
    prompter_.Answer({PromptButton::Cancel, PromptButton::Ok});
    const SaveOutcome outcome = SaveLibraryFile(link_, path_, LibraryFileType::Midi, "comment",
                                                Select({"SYSTEM", "PATCH TEMP AREA"}));
    EXPECT_EQ(outcome.error, SaveError::NothingReceived);
    EXPECT_EQ(outcome.skipped, 2);
    ExpectSaveErrorBox(1, "Library Save Error (2)");
    EXPECT_EQ(prompter_.Prompts().size(), 2u);
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u) << "the temporary file is gone";
}

// The dialog saves what came and says what did not; a script may ask for
// the old file to stay instead.
TEST_F(SaveFileTest, BlocksLeftOutAreToldOrKeepTheOldFile) {
    instrument_.For(0x030010).silent = true;
    instrument_.For(0x030050).silent = true;
    // The two silent parts, second and sixth, have answering parts between them, so each brings up
    // its own timeout box. Ok then closes the notice about the missing blocks.
    prompter_.Answer({PromptButton::Cancel, PromptButton::Cancel, PromptButton::Ok});
    SaveOutcome outcome =
        SaveLibraryFile(link_, path_, LibraryFileType::Exclusive, "", Select({"TIMBRE TEMP AREA"}));
    EXPECT_EQ(outcome.error, SaveError::Done);
    EXPECT_EQ(outcome.skipped, 2);
    ASSERT_EQ(prompter_.Prompts().size(), 3u);
    const Prompt& box = prompter_.Prompts()[2];
    EXPECT_EQ(box.text, "Library saved without 2 of 8 blocks (no answer)");
    EXPECT_EQ(box.caption, "Varnock");
    EXPECT_EQ(box.icon, PromptIcon::Exclamation);
    EXPECT_EQ(Contents().size(), 6u * 26);

    // The save above replaced the file, so the old content is put back before the second half.
    std::ofstream(path_, std::ios::binary) << "old library";
    // One Cancel is enough this time because the save ends at the first silent part. The
    // prompter's list goes on from the first half, so the new boxes are at index 3 and 4.
    prompter_.Answer({PromptButton::Cancel, PromptButton::Ok});
    outcome = SaveLibraryFile(link_, path_, LibraryFileType::Exclusive, "",
                              Select({"TIMBRE TEMP AREA"}), nullptr, MissingBlocks::EndSave);
    EXPECT_EQ(outcome.error, SaveError::BlockMissing);
    ExpectSaveErrorBox(4, "Library Save Error (3)");
    EXPECT_EQ(prompter_.Prompts().size(), 5u);
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(SaveFileTest, AStoppedSaveKeepsTheOldFileAndSaysSo) {
    ProgressRecorder progress;
    progress.stopAt = 1;
    prompter_.Answer(PromptButton::Ok);
    const SaveOutcome outcome = SaveLibraryFile(link_, path_, LibraryFileType::Midi, "",
                                                Select({"SYSTEM", "PATCH TEMP AREA"}), &progress);
    EXPECT_EQ(outcome.error, SaveError::Stopped);
    EXPECT_EQ(instrument_.Requests().size(), 1u) << "no request after the stop";
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u) << "the temporary file is gone";
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    const Prompt& box = prompter_.Prompts()[0];
    // A stop is not shown as a numbered save error: the text gives the file name without its
    // folder, and the icon is Information.
    EXPECT_EQ(box.text, "Saving stopped. Nothing was written to old.syx.");
    EXPECT_EQ(box.caption, "Varnock");
    EXPECT_EQ(box.icon, PromptIcon::Information);
}

TEST_F(SaveFileTest, AFolderThatDoesNotExistAsksNothing) {
    // The missing folder makes creating the file fail before the instrument is asked for anything,
    // so the user does not wait for a transfer that could not be stored.
    path_ = (folder_ / "missing" / "new.mid").string();
    prompter_.Answer(PromptButton::Ok);
    const SaveOutcome outcome =
        SaveLibraryFile(link_, path_, LibraryFileType::Midi, "", Select({"SYSTEM"}));
    EXPECT_EQ(outcome.error, SaveError::CannotCreate);
    EXPECT_EQ(outcome.systemError, ENOENT);
    ExpectSaveErrorBox(0, "Library Save Error (-1)");
    EXPECT_TRUE(instrument_.Requests().empty());
}

TEST_F(SaveFileTest, AFullDiskKeepsTheOldFile) {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with EFBIG instead.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, which is what lets the
    // process raise the soft one again afterwards.
    rlimit limit = saved;
    limit.rlim_cur = 1000; // room for a few tones of the 32 asked for
    ::setrlimit(RLIMIT_FSIZE, &limit);
    prompter_.Answer(PromptButton::Ok);
    const SaveOutcome outcome = SaveLibraryFile(link_, path_, LibraryFileType::Exclusive, "",
                                                Select({"TONE MEMORY i01-i32"}));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler belong to the whole process, so both are put back before the checks,
    // whatever their result.
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(outcome.error, SaveError::WriteFailed);
    EXPECT_EQ(outcome.systemError, EFBIG);
    // A tone takes 256 bytes as a message: three make 768 and fit into 1000, four make 1024 and do
    // not.
    EXPECT_EQ(instrument_.Requests().size(), 4u) << "the fourth tone did not fit: no more asked";
    ExpectSaveErrorBox(0, "Library Save Error (1)");
    EXPECT_EQ(Contents(), "old library");
    EXPECT_EQ(FilesInFolder(), 1u);
}

} // namespace
} // namespace varnock::testsupport
