/*
 * Reads real dump and song files from the test data directory and pins down their statuses, entry
 * counts and display lines. ReadAsOpenLibrary does the reading for the tests: it tries the
 * exclusive format and then MIDI on one open source, and leaves the outcome in the LoadedLibrary.
 * When the data is absent, REQUIRE_REAL skips the test instead of failing it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/library/ExclusiveFileReader.h"
#include "core/library/FileByteSource.h"
#include "core/library/MidiFileReader.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// As the Open Library dialog reads a file: exclusive format first, then MIDI.
FileStatus ReadAsOpenLibrary(LoadedLibrary& loaded, const fs::path& path) {
    FileByteSource source(path.string());
    if (!source.IsOpen()) {
        return loaded.status = FileStatus::ReadError;
    }
    loaded.status = ReadExclusiveFile(loaded.library, loaded.state, &loaded.display, source);
    // Any status but Read sends the source on to the MIDI reader, ReadError included, so the final
    // status is then the MIDI reader's. The source is not rewound here; the MIDI reader starts
    // from the beginning by itself.
    if (loaded.status != FileStatus::Read) {
        loaded.status = ReadMidiFile(loaded.library, loaded.state, &loaded.display, source);
    }
    return loaded.status;
}

std::string Text(const LibraryEntry& entry, int from, int count) {
    return std::string(entry.data.get() + from, entry.data.get() + from + count);
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body;
// inside a loop the first missing file ends the remaining cases too. VARNOCK_TESTDATA_DIR has to
// be a string literal, for it is joined to the message at compile time.
#define REQUIRE_REAL(path)                                                                         \
    if ((path).empty())                                                                            \
    GTEST_SKIP() << "real test data not found under " VARNOCK_TESTDATA_DIR

// Whatever a file holds, every data set gets one line and every other line is
// a quoted text; nothing is lost or doubled on the way.
TEST(RealFiles, EveryFileEndsWithAStatusAndConsistentLines) {
    const fs::path root = RealFile("");
    REQUIRE_REAL(root);
    int files = 0;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file() || item.path().filename() == "SOURCES.md") {
            continue;
        }
        ++files;
        LoadedLibrary loaded;
        ReadAsOpenLibrary(loaded, item.path());
        std::size_t quoted = 0;
        for (const std::string& line : loaded.display.lines) {
            // Each true adds 1. The size check keeps a line of a single quote mark from counting
            // as both the opening and the closing one.
            quoted += line.size() >= 2 && line.front() == '"' && line.back() == '"';
        }
        EXPECT_EQ(loaded.display.lines.size() - quoted, loaded.library.size()) << item.path();
        EXPECT_TRUE(loaded.prompter.prompts.empty()) << item.path();
    }
    // The count leaves out SOURCES.md, and has to change whenever a data file is added or removed.
    EXPECT_EQ(files, 100);
}

TEST(RealFiles, FactoryDumpOfTheD10) {
    const fs::path path = RealFile("roland-d10-d20-d5-factory/D5__ORIG.MID");
    REQUIRE_REAL(path);
    LoadedLibrary loaded;
    ASSERT_EQ(ReadAsOpenLibrary(loaded, path), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 93u) << "the stale copies after the track stay out";
    const auto& lines = loaded.display.lines;
    ASSERT_EQ(lines.size(), 94u);
    EXPECT_EQ(lines[0], "\"D5   OrigSysX\"");
    EXPECT_EQ(lines[1], "System @ 0x100000 : 0x32");
    EXPECT_EQ(lines[2], "Timbre mem  Msg @ 0x50000 : 256");
    EXPECT_EQ(lines[6], "Patch mem  Msg @ 0x70000 : 256");
    EXPECT_EQ(lines[24], "Patch mem  Msg @ 0x72400 : 256");
    EXPECT_EQ(lines[25], "Tone mem  @ 0x80000: TouchPiano");
    EXPECT_EQ(lines[88], "Tone mem  @ 0x87e00: Airport   ");
    EXPECT_EQ(lines[89], " Msg @ 0x90000 : 256");
    EXPECT_EQ(lines[90], " Msg @ 0x90200 : 84");
    EXPECT_EQ(lines[93], " Msg @ 0xd0400 : 256");
    EXPECT_EQ(loaded.state.loadedKinds, 0xFF);
    const LibraryEntry& system = loaded.library[0];
    ASSERT_EQ(system.length, 50);
    // The length is passed because the second byte is zero, where a plain C string would end.
    EXPECT_EQ(Text(system, 12, 10), std::string("\x06\x00\x01\x02\x03\x04\x05\x06\x07\x09", 10));
    EXPECT_EQ(Text(loaded.library[5], 21, 16), "Hyper Ensemble  ");
    EXPECT_EQ(Text(loaded.library[24], 0, 10), "TouchPiano");
}

TEST(RealFiles, SetupFileOfTheMT32) {
    const fs::path path = RealFile("roland-mt32-to-gm/MT32GM.MID");
    REQUIRE_REAL(path);
    LoadedLibrary loaded;
    ASSERT_EQ(ReadAsOpenLibrary(loaded, path), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 111u);
    const auto& lines = loaded.display.lines;
    ASSERT_EQ(lines.size(), 112u);
    EXPECT_EQ(lines[0], "\"LA1          \"");
    EXPECT_EQ(lines[1], "Tone mem  @ 0x80000: Piano?    ") << "a tone memory slot";
    EXPECT_EQ(lines[65], "Timbre mem  Msg @ 0x60000 : 256");
    // Eight parts of 16 bytes fill 128 bytes, and with 7 bits to an address byte the next address
    // is 0x30100, so 0x30110 below gets no area name.
    EXPECT_EQ(lines[98], "Timbre temp  Msg @ 0x30000 : 16");
    EXPECT_EQ(lines[105], "Timbre temp  Msg @ 0x30070 : 16");
    EXPECT_EQ(lines[110], " Msg @ 0x30110 : 256") << "past the timbre temporary range";
    EXPECT_EQ(lines[111], " Msg @ 0x30310 : 84");
}

// Four timbre messages hold fewer bytes than their event lengths claim, so
// the walk by lengths derails in the middle of the tones.
TEST(RealFiles, DamagedGameSetupGivesWhatTheLengthsGive) {
    const fs::path path = RealFile("drywetmidi-mt32/qfg3mix.mid");
    REQUIRE_REAL(path);
    LoadedLibrary loaded;
    ASSERT_EQ(ReadAsOpenLibrary(loaded, path), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 51u);
    // The title comes after the data sets in this file, so lines[i] belongs to library[i] up to
    // 50.
    const auto& lines = loaded.display.lines;
    EXPECT_EQ(lines[0], " Msg @ 0x200000 : 20");
    EXPECT_EQ(lines[1], "System @ 0x100000 : 0x17");
    EXPECT_EQ(lines[3], " Msg @ 0x30110 : 256");
    EXPECT_EQ(lines[49], "Tone mem  @ 0x85200: Sticky1");
    EXPECT_EQ(lines[50], "Tone mem  @ 0x87c00: Splash  MS");
    EXPECT_EQ(lines[51], "\" QUEST FOR GLORY 3  \"");
}

TEST(RealFiles, StatusesOfOddFiles) {
    const std::pair<const char*, FileStatus> cases[] = {
        {"jazz-soft-test-midi-files/test-empty-file.mid", FileStatus::Read},
        {"jazz-soft-test-midi-files/test-not-a-midi-file.mid", FileStatus::NotThisFormat},
        {"jazz-soft-test-midi-files/test-syx-7e-06-01-id-request.syx", FileStatus::Read},
        {"jazz-soft-test-midi-files/test-corrupt-file-missing-byte.mid", FileStatus::Read},
        {"drywetmidi-invalid/No End of Track/satsara1.mid", FileStatus::ReadError},
        {"drywetmidi-invalid/Unexpected Track Chunks Count/arkanoid_modified.mid",
         FileStatus::ReadError},
        {"drywetmidi-invalid/Extra Track Chunk/arkanoid_modified.mid", FileStatus::Read},
        {"drywetmidi-invalid/No Header Chunk/Amanda Wilson - Gotta Let You Go.mid",
         FileStatus::NotThisFormat},
        {"midly-test-asset/Beethoven.rmi", FileStatus::NotThisFormat},
        {"midly-test-asset/PiDamaged.mid", FileStatus::ReadError},
        {"midly-test-asset/SysExTest.mid", FileStatus::ReadError},
        {"dosmid/test.syx", FileStatus::Read},
        {"knobkraft-roland-d50/vibraphone edit buffer.syx", FileStatus::Read},
        {"drywetmidi-mt32/sssbattle.mid", FileStatus::Read},
    };
    for (const auto& [name, status] : cases) {
        const fs::path path = RealFile(name);
        REQUIRE_REAL(path);
        LoadedLibrary loaded;
        EXPECT_EQ(ReadAsOpenLibrary(loaded, path), status) << name;
        // Picks out by file name the two rows whose data sets are for another model: the status is
        // Read because the format is right, yet nothing enters the library.
        if (std::string(name).find("d50") != std::string::npos ||
            std::string(name).find("dosmid/") != std::string::npos) {
            EXPECT_TRUE(loaded.library.empty()) << "another model's data sets are skipped";
        }
    }
}

} // namespace
} // namespace varnock::testsupport
