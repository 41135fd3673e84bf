/*
 * Runs the program's collection commands in-process on three small library files and checks their
 * exit codes and printed lines. Index has to run first, since search and export work on the
 * database it fills; the ids export takes are the first field of the lines search prints. The
 * fixture points the data folder at a temporary one, so commands and tests share a database there
 * and leave the user's own alone. Output is captured afresh for each command, so it has to be read
 * or copied before the next one runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/RecordFinder.h"
#include "core/library/ReadLibraryFile.h"
#include "core/synth/MemoryMap.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ProgramOutput.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// The seed decides the sound: two tones with the same seed but different names get the same sound
// print and count as duplicates.
Bytes ToneSet(SynthAddress address, const std::string& name, std::uint8_t seed) {
    return DataSet(address, NamedRecord(kToneRecordSize, 0, name, seed));
}

// Splits at tabs and keeps empty fields between them: "a", tab, tab, "b" gives three fields. A tab
// at the very end adds no field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

// The collection commands on an index of their own under a temporary folder.
class CollectionCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("collection-cli-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, so that the first
        // index really finds only new files.
        fs::remove_all(root_);
        fs::create_directories(root_ / "library");
        ::setenv("VARNOCK_DATA_DIR", (root_ / "data").c_str(), 1);
        // One file with two records, a tone and a patch. The three files together therefore hold
        // four records, which is why index counts 3 and a bare search lists 4.
        WriteBytes(root_ / "library" / "a.syx",
                   Concat({ToneSet(0x040000, "Warm Pad  ", 7),
                           DataSet(kPatchTempStart, NamedRecord(38, 21, "Pad Patch       ", 2))}));
        // Seed 7 again, as in Warm Pad, which makes these two the pair that the duplicate search
        // must find.
        WriteBytes(root_ / "library" / "b.syx", ToneSet(0x080000, "My Pad    ", 7));
        WriteBytes(root_ / "library" / "c.syx", ToneSet(0x080200, "Lead      ", 40));
    }
    void TearDown() override {
        ::unsetenv("VARNOCK_DATA_DIR");
        fs::remove_all(root_);
    }

    int Run(std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        cli::Console console{out_, err_};
        return cli::RunVarnockLib(args, cli::MidiEnvironment{}, console);
    }

    fs::path root_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(CollectionCommandsTest, IndexSearchAndDuplicatesOneLinePerRecord) {
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "3 added, 0 changed, 0 unchanged, 0 removed, 0 not read\n");
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    EXPECT_EQ(out_.str(), "0 added, 0 changed, 3 unchanged, 0 removed, 0 not read\n");

    ASSERT_EQ(Run({"search", "PAD"}), 0);
    const std::vector<std::string> pads = Lines(out_.str());
    // Warm Pad, Pad Patch and My Pad; Lead does not match. The upper-case query shows that case is
    // ignored.
    ASSERT_EQ(pads.size(), 3u);
    const std::vector<std::string> first = Fields(pads[0]);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[1], "tone");
    // The record's name is padded with spaces to its fixed length, and the output drops them.
    EXPECT_EQ(first[2], "Warm Pad");
    EXPECT_EQ(first[3], "tone temp 1");
    EXPECT_EQ(first[4], "2");
    EXPECT_EQ(first[6], (root_ / "library" / "a.syx").string());

    ASSERT_EQ(Run({"search", "pad", "--kind", "patch"}), 0);
    EXPECT_EQ(Lines(out_.str()).size(), 1u);
    ASSERT_EQ(Run({"search", "--dups"}), 0);
    const std::vector<std::string> dups = Lines(out_.str());
    ASSERT_EQ(dups.size(), 2u);
    // Field 5 is the sound print, equal for both although their names differ.
    EXPECT_EQ(Fields(dups[0])[5], Fields(dups[1])[5]);
    EXPECT_EQ(Fields(dups[1])[3], "tone memory i01");

    {
        // The block closes the index before the next command opens the same database.
        CollectionIndex index;
        ASSERT_EQ(index.Open(DefaultCollectionPath()), kCollectionOk);
        // Marks the second hit as a favourite through the core class, using the id from its line.
        // The search below must then print that line unchanged.
        ASSERT_EQ(index.SetNote(std::stoll(Fields(pads[1])[0]), true, ""), kCollectionOk);
    }
    ASSERT_EQ(Run({"search", "--favourites"}), 0);
    EXPECT_EQ(Lines(out_.str()), (std::vector<std::string>{pads[1]}));

    // Exit code 64 stands for arguments that make no sense, and 3, further down, for work that
    // could not be done.
    EXPECT_EQ(Run({"search", "x", "--kind", "drum"}), 64);
}

// What export writes reads back as the same records, in the order asked.
TEST_F(CollectionCommandsTest, ExportReadsBackAsTheSameRecords) {
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    ASSERT_EQ(Run({"search"}), 0);
    const std::vector<std::string> all = Lines(out_.str());
    ASSERT_EQ(all.size(), 4u);
    // The ids are deliberately out of index order, fourth, second, first, so that an export sorted
    // by id would fail the comparison.
    const std::string ids = Fields(all[3])[0] + "," + Fields(all[1])[0] + "," + Fields(all[0])[0];
    for (const char* name : {"out.syx", "out.mid"}) {
        SCOPED_TRACE(name);
        const std::string out = (root_ / name).string();
        ASSERT_EQ(Run({"export", out, "--ids", ids}), 0) << err_.str();
        LibraryList library;
        LibraryState state;
        ASSERT_EQ(ReadLibraryFile(library, state, nullptr, out), FileStatus::Read);
        const std::vector<CollectionRecord> back = FindRecords(library);
        ASSERT_EQ(back.size(), 3u);
        const std::vector<std::string> expected[] = {Fields(all[3]), Fields(all[1]),
                                                     Fields(all[0])};
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].name, expected[i][2]);
            EXPECT_EQ(back[i].position, expected[i][3]);
            // Sixteen hex digits and the closing zero. The padding to full width matters, because
            // the result is compared as text with the field search printed.
            char sound[17];
            std::snprintf(sound, sizeof sound, "%016llx",
                          static_cast<unsigned long long>(back[i].soundPrint));
            EXPECT_EQ(sound, expected[i][5]);
        }
    }
    // An id that is not in the index fails the export, and no output file may be left behind.
    EXPECT_EQ(Run({"export", (root_ / "x.syx").string(), "--ids", "99999"}), 3);
    EXPECT_FALSE(fs::exists(root_ / "x.syx"));
    EXPECT_EQ(Run({"export", (root_ / "x.syx").string(), "--ids", "1,two"}), 64);
}

TEST_F(CollectionCommandsTest, ADamagedIndexFailsEveryCommandUntilRebuilt) {
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    const fs::path database = root_ / "data" / "collection.sqlite";
    // These are SQLite's companion files. With them gone, the overwritten database file alone
    // decides what is opened.
    fs::remove(database.string() + "-wal");
    fs::remove(database.string() + "-shm");
    // A block of equal bytes lacks the header SQLite looks for, so it cannot pass as a database.
    WriteBytes(database, Bytes(4096, 0x33));
    EXPECT_EQ(Run({"search", "pad"}), 3);
    EXPECT_NE(err_.str().find("it is damaged"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("--rebuild"), std::string::npos);
    // Index must not replace a damaged database unasked; that takes the rebuild option, after
    // which all three files count as added again.
    EXPECT_EQ(Run({"index", (root_ / "library").string()}), 3);
    ASSERT_EQ(Run({"index", (root_ / "library").string(), "--rebuild"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "3 added, 0 changed, 0 unchanged, 0 removed, 0 not read\n");
    EXPECT_EQ(Run({"index", (root_ / "nowhere").string()}), 3);
    EXPECT_NE(err_.str().find("nowhere: not a folder"), std::string::npos);
    // The summary is printed even though the command fails, and the three files indexed before are
    // not reported as removed.
    EXPECT_EQ(out_.str(), "0 added, 0 changed, 0 unchanged, 0 removed, 0 not read\n");
}

} // namespace
} // namespace varnock::testsupport
