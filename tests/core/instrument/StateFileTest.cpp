/*
 * Checks that an instrument's memory can be encoded to system exclusive data sets, saved to a file
 * and brought back. Edits go in through Receive, EncodeState or SaveStateFile takes the memory
 * out, and DecodeState or LoadStateFile puts it into a fresh instrument whose areas are then
 * compared. Decoding bytes keeps the good messages it finds, while loading a file takes it whole
 * or leaves the memory at factory contents. The file tests work inside a directory of their own,
 * which the fixture makes and removes.
 */
#include "core/instrument/StateFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/instrument/ExclusiveFrame.h"
#include "core/instrument/VirtualD10.h"
#include "tests/support/DataSets.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testsupport::EncodedDataSet;

// Copies the area out, so the result stays a snapshot when the instrument's memory changes later.
Bytes Area(const VirtualD10& synth, InstrumentArea area) {
    const auto bytes = synth.Memory().Bytes(area);
    return Bytes(bytes.begin(), bytes.end());
}

class StateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests in one run do not share a directory. Two
        // tests count its entries and need it to hold nothing but their own files.
        dir_ = std::filesystem::temp_directory_path() /
               ("vd10-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string PathOf(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

void WriteFile(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives empty bytes here, not an error.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StateFileTest, EveryWritableAreaSurvivesARestart) {
    VirtualD10 before;
    before.Receive(EncodedDataSet(0x100000, {70, 2, 3}));
    before.Receive(EncodedDataSet(0x030040, {1, 9, 30}));
    before.Receive(EncodedDataSet(0x03041F, Bytes(6, 'Z')));
    // Bytes 200 to 245, the tail of the last 246-byte tone temporary area, so an encoder that
    // stops short would be noticed.
    before.Receive(EncodedDataSet(ToneTempAddress(7, 200), Bytes(46, 0x21)));
    before.Receive(EncodedDataSet(0x050402, {3, 4}));
    // The last patch slot: 0x25 * 128 + 0x5A = 4826 = 127 * 38.
    before.Receive(EncodedDataSet(0x07255A, Bytes(38, 0x30)));
    // The last 128 bytes of tone memory: 0x7F * 128 = 16256, and the area holds 16384.
    before.Receive(EncodedDataSet(0x087F00, Bytes(128, 0x7F)));
    const std::string path = PathOf("state.syx");
    ASSERT_TRUE(SaveStateFile(before, path));

    VirtualD10Options options;
    // In this mode a data set sent through Receive cannot change the timbre temporary area, so a
    // load that went that way would lose the edit at 0x030040.
    options.mode = SynthMode::Performance; // loading bypasses the mode
    VirtualD10 after(options);
    ASSERT_EQ(LoadStateFile(after, path), FileStatus::Read);
    for (const AreaLayout& layout : kInstrumentAreas) {
        SCOPED_TRACE(static_cast<int>(layout.area));
        EXPECT_EQ(Area(after, layout.area), Area(before, layout.area));
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(StateFileTest, IsALibraryFileOfDataSets) {
    VirtualD10Options options;
    // Differs from the default 0x10, so the frames show whether the encoder uses the instrument's
    // own identifier.
    options.deviceId = 0x13;
    const VirtualD10 synth(options);
    const Bytes state = EncodeState(synth);
    // system 1, timbre temporary 1, rhythm setup 1, patch temporary 1, tone temporary 8,
    // timbre memory 4, patch memory 19, tone memory 64
    int messages = 0;
    std::size_t data = 0;
    // The header counts messages only; i moves at the end of the body, to the byte after each F7.
    for (std::size_t i = 0; i < state.size(); ++messages) {
        const std::size_t end = std::find(state.begin() + i, state.end(), 0xF7) - state.begin();
        // With no F7 left, find returns the end of the state, and the subspan below would reach
        // one byte past it.
        ASSERT_LT(end, state.size());
        const auto frame = ExclusiveFrame::Parse(std::span(state).subspan(i, end + 1 - i));
        ASSERT_TRUE(frame) << "message " << messages;
        EXPECT_EQ(frame->deviceId, 0x13);
        EXPECT_EQ(frame->command, 0x12);
        EXPECT_LE(frame->body.size(), 256u);
        data += frame->body.size();
        i = end + 1;
    }
    EXPECT_EQ(messages, 99);
    EXPECT_EQ(data, 50u + 144 + 256 + 38 + 1968 + 1024 + 4864 + 16384);
    EXPECT_EQ(Bytes(state.begin(), state.begin() + 8),
              (Bytes{0xF0, 0x41, 0x13, 0x16, 0x12, 0x10, 0x00, 0x00}));
}

TEST_F(StateFileTest, DecodingTakesWhatFitsAndSaysWhatItFound) {
    // The model byte lies outside the checksum, which covers address and data, so this message is
    // refused for its model alone.
    Bytes otherModel = EncodedDataSet(0x100000, {9});
    otherModel[3] = 0x14;
    // Carries identifier 0x11 although the decoding instrument has the default one: a state is
    // taken whatever device it was saved from.
    const Bytes good = EncodedDataSet(0x100000, {71}, 0x11);
    Bytes truncated = EncodedDataSet(0x100001, {5, 5});
    // Eight bytes leave the header and address but no data, checksum or F7.
    truncated.resize(8);
    const Bytes preset = EncodedDataSet(0x0A0000, Bytes(10, 'X'));

    struct Case {
        const char* what;
        Bytes file;
        FileStatus status;
        std::uint8_t masterTune;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    // A broken message counts as ReadError only when the file ends in it; before a good one it is
    // passed over. In the former case the good message has already been stored, hence 71. The 64
    // elsewhere is the factory master tune.
    const std::vector<Case> cases = {
        {"foreign messages skipped", join({otherModel, good}), FileStatus::Read, 71},
        {"cut-short message skipped", join({truncated, good}), FileStatus::Read, 71},
        {"ends inside a message", join({good, truncated}), FileStatus::ReadError, 71},
        {"no data set of ours", otherModel, FileStatus::NotThisFormat, 64},
        {"read-only tones only", preset, FileStatus::NotThisFormat, 64},
        {"empty", {}, FileStatus::NotThisFormat, 64},
        {"text", {'h', 'e', 'l', 'l', 'o'}, FileStatus::NotThisFormat, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualD10 synth;
        const Bytes presetA = Area(synth, InstrumentArea::PresetA);
        EXPECT_EQ(DecodeState(synth, c.file), c.status);
        EXPECT_EQ(synth.Memory().Bytes(InstrumentArea::System)[0], c.masterTune);
        EXPECT_EQ(Area(synth, InstrumentArea::PresetA), presetA);
    }
}

// Only a whole regular file is taken; anything else leaves the memory as it
// was, without a throw, a hang or an unbounded read.
TEST_F(StateFileTest, OnlyAWholeRegularFileIsTaken) {
    VirtualD10 edited;
    edited.Receive(EncodedDataSet(0x100000, {70}));
    // Holds master tune 70 rather than the factory 64, so even a partial load of it shows up in
    // the comparison with the factory memory.
    const Bytes good = EncodeState(edited);
    const std::string goodPath = PathOf("good.syx");
    WriteFile(goodPath, good);
    ASSERT_EQ(ReadFile(goodPath), good);

    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        FileStatus status;
    };
    const std::vector<Case> cases = {
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         FileStatus::ReadError},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, FileStatus::ReadError},
        {"a symbolic link to a good state",
         [&](const std::string& p) { std::filesystem::create_symlink(goodPath, p); },
         FileStatus::ReadError},
        {"larger than a state file can be",
         [&](const std::string& p) {
             WriteFile(p, good);
             // The file still begins with a complete good state, so its size is what gets it
             // refused.
             std::filesystem::resize_file(p, kMaxStateFileSize + 1);
         },
         FileStatus::ReadError},
        {"cut short",
         [&](const std::string& p) { WriteFile(p, Bytes(good.begin(), good.end() - 5)); },
         FileStatus::ReadError},
        {"a MIDI file",
         [](const std::string& p) {
             // A complete file of another format, one empty track, so the answer is NotThisFormat
             // and not ReadError.
             WriteFile(p, {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                           120, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0});
         },
         FileStatus::NotThisFormat},
        {"empty", [](const std::string& p) { WriteFile(p, {}); }, FileStatus::NotThisFormat},
    };
    const VirtualD10 factory;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string path = PathOf(("case" + std::to_string(i)).c_str());
        cases[i].make(path);
        VirtualD10 synth;
        EXPECT_EQ(LoadStateFile(synth, path), cases[i].status);
        for (const AreaLayout& layout : kInstrumentAreas) {
            EXPECT_EQ(Area(synth, layout.area), Area(factory, layout.area));
        }
    }
    // The same good file loads by its own path, which shows that the link case above failed
    // because of the link and not the contents.
    VirtualD10 synth;
    EXPECT_EQ(LoadStateFile(synth, goodPath), FileStatus::Read);
    EXPECT_EQ(synth.Memory().Bytes(InstrumentArea::System)[0], 70);
}

TEST_F(StateFileTest, SavingNeverWritesThroughALink) {
    const std::string victim = PathOf("victim");
    WriteFile(victim, {'v'});
    const std::string path = PathOf("state.syx");
    // Links where a careless writer would put its temporary file or the file itself.
    std::filesystem::create_symlink(victim, path + ".tmp");
    // The destination is itself a link, so the save has to replace the link and leave the file it
    // points to unchanged.
    std::filesystem::create_symlink(victim, path);
    VirtualD10 synth;
    ASSERT_TRUE(SaveStateFile(synth, path));
    EXPECT_EQ(ReadFile(victim), Bytes{'v'});
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFile(path), EncodeState(synth));
    // The three are the victim, the saved state and the planted .tmp link, which stays where it
    // was.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3)
        << "no temporary file left";
}

TEST_F(StateFileTest, FileErrorsAreReported) {
    VirtualD10 synth;
    EXPECT_EQ(LoadStateFile(synth, PathOf("missing.syx")), FileStatus::ReadError);
    EXPECT_FALSE(SaveStateFile(synth, PathOf("no-such-folder/state.syx")));
    const std::string path = PathOf("kept.syx");
    { std::ofstream(path) << "old"; }
    // A file size limit fails the write as a full disk does, also for root.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The encoded state has over 24000 bytes, so 100 stops it early. The hard limit is kept,
    // because an unprivileged process could not raise it again afterwards.
    const rlimit small{100, limit.rlim_max};
    // Going over the limit raises SIGXFSZ, which by default ends the process; once ignored, the
    // write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Limit and handler apply to the whole process, so the result is kept and checked after both
    // are put back.
    const bool saved = SaveStateFile(synth, path);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));
    // The one entry is kept.syx, so the failed save into no-such-folder did not create that folder
    // either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
        << "no temporary file left";
}

} // namespace
} // namespace varnock
