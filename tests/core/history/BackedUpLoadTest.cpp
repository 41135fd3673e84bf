#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/history/BackedUpLoad.h"
#include "core/history/BackupFolder.h"
#include "core/history/History.h"
#include "core/history/ReadBack.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/RequestData.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"
#include "tests/core/history/VirtualLinkTest.h"
#include "tests/support/DataSets.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/gui/RecordingMidiSystem.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

class BackedUpLoadTest : public VirtualLinkTest {
  protected:
    void SetUp() override {
        VirtualLinkTest::SetUp();
        // Every message that leaves the link, on its way to the instrument.
        recorder_ = std::make_unique<RecordingMidiSystem>(*midi_);
        link_ = std::make_unique<MidiLink>(ports_, *recorder_, clock_, prompter_);
        ASSERT_EQ(OpenOutput(*recorder_, ports_.out, 0), 0);
        history_.Reset();
    }
    // The instrument's whole writable memory.
    Bytes Instrument() {
        midi_->Device().WaitIdle();
        return midi_->Device().With([](VirtualD10& d) {
            Bytes all;
            for (const AreaLayout& area : kInstrumentAreas) {
                if (!area.readOnly && d.Memory().Has(area.area)) {
                    const auto bytes = d.Memory().Bytes(area.area);
                    all.insert(all.end(), bytes.begin(), bytes.end());
                }
            }
            return all;
        });
    }
    int Load(const LibraryList& library, BackupFolder* backups) {
        return LoadWithBackup(*link_, memory_, {&history_, backups, true},
                              {library, "D5__ORIG.MID"}, {});
    }
    // Data bytes and data sets sent since the last call.
    std::pair<std::size_t, std::size_t> TakeSent() {
        std::size_t bytes = 0;
        const std::size_t messages = recorder_->longSent.size();
        for (const Bytes& message : recorder_->longSent) {
            bytes += message.size();
        }
        recorder_->longSent.clear();
        return {bytes, messages};
    }
    // Loads library, undoes and redoes it: instrument and image go back and
    // forth byte for byte, and undo sends no more than the load changed.
    void RoundTrip(const LibraryList& library, bool fewestBytes = true) {
        const Bytes before = Instrument();
        const SynthMemory imageBefore = memory_;
        BackupFolder backups(folder_.string(), kDefaultBackupCap);
        ASSERT_EQ(Load(library, &backups), kLoadVerified);
        const Bytes loaded = Instrument();
        const SynthMemory imageLoaded = memory_;
        ASSERT_NE(loaded, before);
        ASSERT_EQ(history_.Steps().size(), 1u);
        EXPECT_TRUE(history_.Steps()[0].label.starts_with("Load D5__ORIG.MID: "))
            << history_.Steps()[0].label;
        EXPECT_TRUE(history_.Steps()[0].cannotUndo.empty());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            changed += before[i] != loaded[i] ? 1 : 0;
        }
        TakeSent();

        ASSERT_EQ(history_.Undo(*link_), HistoryStatus::Done);
        const auto [bytes, messages] = TakeSent();
        RecordProperty("changedBytes", static_cast<int>(changed));
        RecordProperty("undoBytes", static_cast<int>(bytes));
        RecordProperty("undoMessages", static_cast<int>(messages));
        if (fewestBytes) {
            EXPECT_LE(bytes, changed + messages * SysExMessage::kDataOverhead);
        }
        EXPECT_EQ(Instrument(), before);
        EXPECT_EQ(std::memcmp(&memory_, &imageBefore, sizeof memory_), 0);

        ASSERT_EQ(history_.Redo(*link_), HistoryStatus::Done);
        EXPECT_EQ(Instrument(), loaded);
        EXPECT_EQ(std::memcmp(&memory_, &imageLoaded, sizeof memory_), 0);
        EXPECT_TRUE(prompter_.Prompts().empty());
    }

    History history_{memory_, clock_};
    std::unique_ptr<RecordingMidiSystem> recorder_;
    const ScratchFolder scratch_{"varnock-load-backups"};
    const fs::path& folder_ = scratch_.Path();
};

// A tone slot written twice, a part's timbre with its tone kept, and a
// system byte.
void MixedLibrary(LoadedLibrary& loaded, const SynthMemory& memory) {
    Bytes timbre(memory.partTimbres[1].bytes.begin(), memory.partTimbres[1].bytes.end());
    constexpr int kKeyShift = 2;
    timbre[kKeyShift] = static_cast<std::uint8_t>((timbre[kKeyShift] + 5) % 48);
    Bytes system(memory.systemArea.begin(), memory.systemArea.end());
    system[2] ^= 1;
    const Bytes tone = NamedRecord(kToneRecordSize, kToneName, "TWICE     ", 3);
    Bytes toneAgain = tone;
    toneAgain[kToneName] = 'O';
    ASSERT_EQ(ReadSyx(loaded, Concat({DataSet(ToneMemoryAddress(3), tone),
                                      DataSet(TimbreTempAddress(1), timbre),
                                      DataSet(ToneMemoryAddress(3), toneAgain),
                                      DataSet(kSystemAreaStart, system)})),
              FileStatus::Read);
}

TEST_F(BackedUpLoadTest, UndoingALoadSendsBackOnlyWhatItChanged) {
    LoadedLibrary loaded;
    MixedLibrary(loaded, memory_);
    RoundTrip(loaded.library);
}

// A part's new timbre makes the instrument reload the part's tone from its
// tone memory, and so does undoing it; the edited tone from before the load
// has to come back all the same.
TEST_F(BackedUpLoadTest, UndoingATimbreKeepsTheEditedTone) {
    memory_.toneTemps[1][0] = 'E';
    SendByte(*link_, ToneTempAddress(1, 0), 'E');
    history_.Reset();
    Bytes timbre(memory_.partTimbres[1].bytes.begin(), memory_.partTimbres[1].bytes.end());
    timbre[kTimbreToneNumber] = static_cast<std::uint8_t>((timbre[kTimbreToneNumber] + 5) % 64);
    // The library's own tone for the part, then the timbre alone.
    const Bytes tone = NamedRecord(kToneRecordSize, 0, "TONE 2    ", 9);
    for (const Bytes& library :
         {Concat({DataSet(TimbreTempAddress(1), timbre), DataSet(ToneTempAddress(1, 0), tone)}),
          DataSet(TimbreTempAddress(1), timbre)}) {
        LoadedLibrary loaded;
        ASSERT_EQ(ReadSyx(loaded, library), FileStatus::Read);
        // The reloaded tone goes out whole: more than the fewest bytes.
        RoundTrip(loaded.library, false);
        ASSERT_EQ(history_.Undo(*link_), HistoryStatus::Done);
        history_.Reset();
    }
}

TEST_F(BackedUpLoadTest, UndoingTheFactoryLibraryRestoresTheInstrument) {
    const fs::path path = RealFile("roland-d10-d20-d5-factory/D5__ORIG.MID");
    if (path.empty()) {
        GTEST_SKIP() << "real test data not found under " VARNOCK_TESTDATA_DIR;
    }
    LoadedLibrary loaded;
    ASSERT_EQ(ReadMid(loaded, ReadWholeFile(path)), FileStatus::Read);
    RoundTrip(loaded.library);
}

// One file for the load, holding the old bytes at every written address.
TEST_F(BackedUpLoadTest, TheBackupFileHoldsWhatTheLoadOverwrote) {
    LoadedLibrary loaded;
    MixedLibrary(loaded, memory_);
    const Bytes oldTone = midi_->Device().With([](VirtualD10& d) {
        const auto range = d.Memory().Range(ToneMemoryAddress(3), kToneRecordSize);
        return Bytes(range.begin(), range.end());
    });
    BackupFolder backups(folder_.string(), kDefaultBackupCap);
    ASSERT_EQ(Load(loaded.library, &backups), kLoadVerified);

    std::vector<fs::path> files(fs::directory_iterator(folder_), fs::directory_iterator{});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().substr(19), " load D5__ORIG.MID.syx");
    LoadedLibrary backup;
    ASSERT_EQ(ReadLibraryFile(backup.library, backup.state, nullptr, files[0].string()),
              FileStatus::Read);
    // The slot written twice is kept once, as it was before the load.
    ASSERT_EQ(backup.library.size(), 3u);
    EXPECT_EQ(backup.library[0].address, ToneMemoryAddress(3));
    EXPECT_EQ(backup.library[1].address, TimbreTempAddress(1));
    EXPECT_EQ(backup.library[2].address, kSystemAreaStart);
    EXPECT_EQ(EntryData(backup.library[0]), oldTone);
}

TEST_F(BackedUpLoadTest, AnUnansweredBackupRequestAsksBeforeLoading) {
    LoadedLibrary loaded;
    MixedLibrary(loaded, memory_);
    const Bytes before = Instrument();
    CloseInput(*midi_, ports_.in); // the instrument's answers reach nobody
    // Asked, the instrument answers again, so only the backup went unanswered.
    prompter_.onShow = [this](const Prompt&) {
        if (ports_.in.open == 0) {
            OpenInput(*midi_, ports_.in, 0);
        }
    };

    prompter_.Answer(PromptButton::No);
    EXPECT_EQ(Load(loaded.library, nullptr), kLoadCancelled);
    EXPECT_TRUE(recorder_->longSent.size() > 0); // the requests
    EXPECT_EQ(Instrument(), before);
    EXPECT_TRUE(history_.Steps().empty());
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text,
              "The instrument did not send what D5__ORIG.MID overwrites, so no backup of it can "
              "be kept. Load anyway?");

    // Loaded anyway, the memory slots it wrote cannot be put back.
    CloseInput(*midi_, ports_.in);
    prompter_.Answer(PromptButton::Yes);
    EXPECT_EQ(Load(loaded.library, nullptr), kLoadVerified);
    EXPECT_NE(Instrument(), before);
    EXPECT_EQ(history_.Undo(*link_), HistoryStatus::CannotUndo);
}

// The tone's two pieces, the timbre, the system area: stopped before the
// tone's second piece, nothing goes out but the first request.
TEST_F(BackedUpLoadTest, ABackupStoppedHalfWayLoadsNothing) {
    LoadedLibrary loaded;
    MixedLibrary(loaded, memory_);
    const Bytes before = Instrument();
    ProgressRecorder progress;
    progress.stopAt = 1;
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(LoadWithBackup(*link_, memory_, {&history_, nullptr, true},
                             {loaded.library, "D5__ORIG.MID"}, {.progress = &progress}),
              kLoadCancelled);
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Backing up data set 1 of 3",
                                                        "Backing up data set 1 of 3"}));
    EXPECT_EQ(progress.seen, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}}));
    ASSERT_EQ(recorder_->longSent.size(), 1u);
    EXPECT_EQ(recorder_->longSent[0][SysExMessage::kCommandOffset], SysExMessage::kRQ1);
    EXPECT_EQ(Instrument(), before);
    EXPECT_TRUE(history_.Steps().empty());
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text,
              "Backing up was stopped, so nothing was loaded: the instrument is as it was.");

    // Let through, the backup's texts count every data set up to the last.
    progress = {};
    ASSERT_EQ(LoadWithBackup(*link_, memory_, {&history_, nullptr, true},
                             {loaded.library, "D5__ORIG.MID"}, {.progress = &progress}),
              kLoadVerified);
    ASSERT_GE(progress.texts.size(), 5u);
    EXPECT_EQ(progress.texts[2], "Backing up data set 2 of 3");
    EXPECT_EQ(progress.texts[3], "Backing up data set 3 of 3");
    EXPECT_EQ(progress.seen[3], (std::pair<int, int>{3, 4}));
    EXPECT_EQ(progress.texts[4], "Sending data set 1 of 4");
}

TEST_F(BackedUpLoadTest, AnUnwritableFolderAsksBeforeLoading) {
    std::ofstream(folder_) << "a file where the folder should be";
    BackupFolder backups(folder_.string(), kDefaultBackupCap);
    LoadedLibrary loaded;
    MixedLibrary(loaded, memory_);
    const Bytes before = Instrument();
    prompter_.Answer(PromptButton::No);
    EXPECT_EQ(Load(loaded.library, &backups), kLoadCancelled);
    EXPECT_EQ(Instrument(), before);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_NE(prompter_.Prompts()[0].text.find(folder_.string()), std::string::npos);

    // The step keeps the old bytes all the same.
    prompter_.Answer(PromptButton::Yes);
    EXPECT_EQ(Load(loaded.library, &backups), kLoadVerified);
    EXPECT_EQ(history_.Undo(*link_), HistoryStatus::Done);
    EXPECT_EQ(Instrument(), before);
}

TEST_F(BackedUpLoadTest, ALoadTheInstrumentIgnoredIsNotVerified) {
    LoadedLibrary loaded;
    MixedLibrary(loaded, memory_);
    midi_->Device().With([](VirtualD10& d) { d.SetMemoryProtect(true); });
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(Load(loaded.library, nullptr), kLoadNotVerified);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_NE(prompter_.Prompts()[0].text.find("memory protect"), std::string::npos);
}

} // namespace
} // namespace varnock::testsupport
