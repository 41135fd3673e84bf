/*
 * Runs the collection commands (index, search, export, similar, diff) through the program's own
 * entry function and checks exit codes, text output and written files. Each test starts from three
 * small .syx files holding four records, and the database path is steered into a temporary folder
 * through an environment variable. A test first runs index, then reads record ids from the first
 * column of search output and hands them to the later commands. Exit code 0 is success, 3 a
 * command that could not do its work, and 64 a wrong argument.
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
#include "core/synth/ToneRecord.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ProgramOutput.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// The seed decides the parameter bytes, so two tones built with the same seed differ just in name
// and count as the same sound.
Bytes ToneSet(SynthAddress address, const std::string& name, std::uint8_t seed) {
    return DataSet(address, NamedRecord(kToneRecordSize, 0, name, seed));
}

// Splits one output line at its tabs. An empty last field would be dropped, because getline
// reports nothing after a final tab.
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
        // The process id keeps test programs that run at the same time out of each other's
        // folders; the removal clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("collection-cli-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // Just the library folder is made here. The data folder is left to the index command, so a
        // test can check that a search before indexing creates no database.
        fs::create_directories(root_ / "library");
        ::setenv("VARNOCK_DATA_DIR", (root_ / "data").c_str(), 1);
        // One file with two records, a tone and a patch: index counts files and search counts
        // records, so the totals differ (3 against 4).
        WriteBytes(root_ / "library" / "a.syx",
                   Concat({ToneSet(0x040000, "Warm Pad  ", 7),
                           DataSet(kPatchTempStart, NamedRecord(38, 21, "Pad Patch       ", 2))}));
        // The same seed 7 as Warm Pad, so this tone is its duplicate under another name and in
        // another slot.
        WriteBytes(root_ / "library" / "b.syx", ToneSet(0x080000, "My Pad    ", 7));
        WriteBytes(root_ / "library" / "c.syx", ToneSet(0x080200, "Lead      ", 40));
    }
    void TearDown() override {
        ::unsetenv("VARNOCK_DATA_DIR");
        fs::remove_all(root_);
    }

    // Both streams are emptied first, so they hold the last command's output alone. Copy what you
    // need out of out_ before the next Run.
    int Run(const std::vector<std::string>& args) {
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
    // Nothing changed on disk, so a second run must recognise all three files rather than add them
    // again.
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    EXPECT_EQ(out_.str(), "0 added, 0 changed, 3 unchanged, 0 removed, 0 not read\n");

    ASSERT_EQ(Run({"search", "PAD"}), 0);
    const std::vector<std::string> pads = Lines(out_.str());
    // Upper case still matches Warm Pad, Pad Patch and My Pad; Lead is left out.
    ASSERT_EQ(pads.size(), 3u);
    const std::vector<std::string> first = Fields(pads[0]);
    // The columns are id, kind, name without its padding, position, number of records with this
    // sound, sound print and file path.
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[1], "tone");
    EXPECT_EQ(first[2], "Warm Pad");
    EXPECT_EQ(first[3], "tone temp 1");
    // The count is 2 because My Pad has the same sound.
    EXPECT_EQ(first[4], "2");
    EXPECT_EQ(first[6], (root_ / "library" / "a.syx").string());

    ASSERT_EQ(Run({"search", "pad", "--kind", "patch"}), 0);
    EXPECT_EQ(Lines(out_.str()).size(), 1u);
    ASSERT_EQ(Run({"search", "--dups"}), 0);
    const std::vector<std::string> dups = Lines(out_.str());
    ASSERT_EQ(dups.size(), 2u);
    // The names differ and the prints are equal, so the print must leave the name out.
    EXPECT_EQ(Fields(dups[0])[5], Fields(dups[1])[5]);
    EXPECT_EQ(Fields(dups[1])[3], "tone memory i01");

    {
        // The block closes this index before the next command opens the same database.
        CollectionIndex index;
        ASSERT_EQ(index.Open(DefaultCollectionPath()), kCollectionOk);
        ASSERT_EQ(index.SetNote(std::stoll(Fields(pads[1])[0]), true, ""), kCollectionOk);
    }
    ASSERT_EQ(Run({"search", "--favourites"}), 0);
    // The whole line must equal the earlier one: marking a favourite changes nothing that search
    // prints.
    EXPECT_EQ(Lines(out_.str()), (std::vector<std::string>{pads[1]}));

    EXPECT_EQ(Run({"search", "x", "--kind", "drum"}), 64);
}

// What export writes reads back as the same records, in the order asked.
TEST_F(CollectionCommandsTest, ExportReadsBackAsTheSameRecords) {
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    ASSERT_EQ(Run({"search"}), 0);
    const std::vector<std::string> all = Lines(out_.str());
    ASSERT_EQ(all.size(), 4u);
    // The order 3, 1, 0 differs from the search order, so an export that ignored the order of the
    // ids would fail below. The records come from different slots, so none has to move and the
    // positions can be compared as they are.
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
            // Sixteen hex digits and the closing NUL, in the zero-padded form search prints.
            char sound[17];
            std::snprintf(sound, sizeof sound, "%016llx",
                          static_cast<unsigned long long>(back[i].soundPrint));
            EXPECT_EQ(sound, expected[i][5]);
        }
    }
    // A well-formed id that no record has fails the command with 3, while text that is no number
    // is a usage error, 64. The first must not leave a file behind.
    EXPECT_EQ(Run({"export", (root_ / "x.syx").string(), "--ids", "99999"}), 3);
    EXPECT_FALSE(fs::exists(root_ / "x.syx"));
    EXPECT_EQ(Run({"export", (root_ / "x.syx").string(), "--ids", "1,two"}), 64);
}

// Two records from the same slot of two files never go to that one slot:
// the later is placed in a slot no other record of the export takes, and
// the command says where.
TEST_F(CollectionCommandsTest, ExportNeverPutsTwoRecordsInOneSlot) {
    WriteBytes(root_ / "library" / "d.syx",
               Concat({ToneSet(0x080000, "Other i01 ", 41), ToneSet(0x080200, "Other i02 ", 42)}));
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    // Positions such as "tone memory i01" also contain "i0", yet two lines are expected: the
    // search text is matched against names, not positions.
    ASSERT_EQ(Run({"search", "i0"}), 0);
    const std::vector<std::string> others = Lines(out_.str());
    ASSERT_EQ(others.size(), 2u);
    ASSERT_EQ(Run({"search", "my pad"}), 0);
    // at() throws when the search found nothing, which fails the test instead of reading past the
    // end.
    const std::string mine = Fields(Lines(out_.str()).at(0))[0];
    const std::string out = (root_ / "both.syx").string();
    // My Pad comes first and keeps i01. Other i01 wants the same slot and must move; i02 is wanted
    // by Other i02 later in the list, so the first slot left is i03.
    ASSERT_EQ(Run({"export", out, "--ids",
                   mine + "," + Fields(others[0])[0] + "," + Fields(others[1])[0]}),
              0)
        << err_.str();
    EXPECT_NE(err_.str().find("\"Other i01\" (tone memory i01) goes to tone memory i03"),
              std::string::npos)
        << err_.str();
    LibraryList library;
    LibraryState state;
    ASSERT_EQ(ReadLibraryFile(library, state, nullptr, out), FileStatus::Read);
    std::vector<std::string> placed;
    for (const CollectionRecord& record : FindRecords(library)) {
        placed.push_back(record.name + " @ " + record.position);
    }
    // The records stay in the order asked even though the slots now run i01, i03, i02.
    EXPECT_EQ(placed,
              (std::vector<std::string>{"My Pad @ tone memory i01", "Other i01 @ tone memory i03",
                                        "Other i02 @ tone memory i02"}));

    // The one patch temporary area has no other slot: refused, nothing written.
    WriteBytes(root_ / "library" / "e.syx",
               DataSet(kPatchTempStart, NamedRecord(38, 21, "Second Patch    ", 9)));
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    // Both patches, Pad Patch and Second Patch, come from the patch temporary area.
    ASSERT_EQ(Run({"search", "patch", "--kind", "patch"}), 0);
    const std::vector<std::string> patches = Lines(out_.str());
    ASSERT_EQ(patches.size(), 2u);
    const std::string refused = (root_ / "patches.syx").string();
    EXPECT_EQ(
        Run({"export", refused, "--ids", Fields(patches[0])[0] + "," + Fields(patches[1])[0]}), 3);
    EXPECT_NE(err_.str().find("patch temp"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(refused));
}

// Whatever a file's name holds, a line is one record of seven fields; with
// --null the fields come as they are, each ended by a NUL.
TEST_F(CollectionCommandsTest, SearchOutputStaysParseableWithAnyFileName) {
    // A Linux file name may hold any byte except a slash and NUL, so a tab, a newline, a backslash
    // and a byte that is not valid UTF-8 are all possible.
    const std::string odd = "tab\there\nnew line \\ \xff.syx";
    WriteBytes(root_ / "library" / odd, ToneSet(0x080000, "Odd Name  ", 9));
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    ASSERT_EQ(Run({"search", "odd"}), 0);
    const std::vector<std::string> lines = Lines(out_.str());
    ASSERT_EQ(lines.size(), 1u) << out_.str();
    const std::vector<std::string> fields = Fields(lines[0]);
    ASSERT_EQ(fields.size(), 7u);
    // A tab, a newline and a backslash become two characters each and the byte 0xFF becomes the
    // four characters \xff. Spaces stay as they are.
    EXPECT_EQ(fields[6], (root_ / "library").string() + "/tab\\there\\nnew line \\\\ \\xff.syx");

    ASSERT_EQ(Run({"search", "odd", "--null"}), 0);
    const std::string raw = out_.str();
    std::vector<std::string> nulled;
    // Takes the text before each NUL. A tail without a closing NUL would be skipped here, which is
    // why the last byte is checked separately below.
    for (std::size_t from = 0, end; (end = raw.find('\0', from)) != std::string::npos;
         from = end + 1) {
        nulled.push_back(raw.substr(from, end - from));
    }
    ASSERT_EQ(nulled.size(), 7u) << raw;
    EXPECT_EQ(nulled[2], "Odd Name");
    EXPECT_EQ(nulled[6], (root_ / "library" / odd).string());
    EXPECT_EQ(raw.back(), '\0');
}

// Searching and exporting only read the collection: they do not create one,
// and they work on one the user may not write.
TEST_F(CollectionCommandsTest, ReadingCommandsOpenTheIndexReadOnly) {
    const fs::path database = root_ / "data" / "collection.sqlite";
    EXPECT_EQ(Run({"search", "pad"}), 3);
    EXPECT_FALSE(fs::exists(database));
    // There is no index yet, so advice to rebuild a damaged one would mislead.
    EXPECT_EQ(err_.str().find("--rebuild"), std::string::npos) << err_.str();
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write a read-only file";
    }
    // Replace drops every other permission bit, so the owner can read the database but not write
    // it.
    fs::permissions(database, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(Run({"search", "pad"}), 0) << err_.str();
    EXPECT_EQ(Lines(out_.str()).size(), 3u);
    // The id is taken before the export, since that Run empties out_.
    const std::string id = Fields(Lines(out_.str())[0])[0];
    EXPECT_EQ(Run({"export", (root_ / "one.syx").string(), "--ids", id}), 0) << err_.str();
    fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
}

// A librarian's questions: every bass, what sounds like this one, and how
// two versions of a tone differ.
TEST_F(CollectionCommandsTest, CategoriesLikenessAndDifferences) {
    // Same seed as Warm Pad, with one parameter changed afterwards: the first partial's filter
    // cutoff. The two tones therefore differ in the name and this one value.
    Bytes darker = NamedRecord(kToneRecordSize, 0, "Slap Bass ", 7);
    darker[PartialStart(0) + kPartialTvfCutoff] = 20;
    WriteBytes(root_ / "library" / "d.syx", DataSet(0x080400, darker));
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    ASSERT_EQ(Run({"search", "--category", "bass"}), 0);
    const std::vector<std::string> basses = Lines(out_.str());
    ASSERT_EQ(basses.size(), 1u);
    EXPECT_EQ(Fields(basses[0])[2], "Slap Bass");
    // An unknown category is a usage error, and the message lists the ones that exist.
    EXPECT_EQ(Run({"search", "--category", "basses"}), 64);
    EXPECT_NE(err_.str().find("piano, e-piano, organ"), std::string::npos) << err_.str();

    ASSERT_EQ(Run({"search", "warm pad"}), 0);
    const std::string warm = Fields(Lines(out_.str()).at(0))[0];
    // Warm Pad itself is not listed. My Pad has the same sound and comes first; Slap Bass differs
    // in one value and so comes before Lead, which was built from another seed.
    ASSERT_EQ(Run({"similar", warm, "--limit", "2"}), 0) << err_.str();
    const std::vector<std::string> similar = Lines(out_.str());
    ASSERT_EQ(similar.size(), 2u);
    EXPECT_EQ(Fields(similar[0])[2], "My Pad");
    // Here the fifth column is the likeness, where search prints the number of equal sounds.
    EXPECT_EQ(Fields(similar[0])[4], "100.0%");
    EXPECT_EQ(Fields(similar[1])[2], "Slap Bass");
    EXPECT_EQ(Run({"similar", "x"}), 64);

    ASSERT_EQ(Run({"diff", warm, Fields(basses[0])[0]}), 0) << err_.str();
    const std::vector<std::string> differences = Lines(out_.str());
    ASSERT_EQ(differences.size(), 2u) << out_.str();
    EXPECT_EQ(differences[0], "Common: Name: Warm Pad | Slap Bass");
    // The left value comes from the seed, so just its label and the right value, set to 20 above,
    // are checked.
    EXPECT_TRUE(differences[1].starts_with("Partial 1: TVF Cutoff Freq: ")) << differences[1];
    EXPECT_TRUE(differences[1].ends_with(" | 20")) << differences[1];
    ASSERT_EQ(Run({"search", "pad patch"}), 0);
    // A tone and a patch share no parameters, so there is nothing to compare and the command
    // fails.
    EXPECT_EQ(Run({"diff", warm, Fields(Lines(out_.str()).at(0))[0]}), 3);
    EXPECT_NE(err_.str().find("no parameters in common"), std::string::npos);
}

TEST_F(CollectionCommandsTest, ADamagedIndexFailsEveryCommandUntilRebuilt) {
    ASSERT_EQ(Run({"index", (root_ / "library").string()}), 0);
    const fs::path database = root_ / "data" / "collection.sqlite";
    // SQLite keeps recent changes in these side files. They are removed so that nothing but the
    // overwritten main file is left to open; fs::remove accepts a file that is not there.
    fs::remove(database.string() + "-wal");
    fs::remove(database.string() + "-shm");
    // A SQLite database starts with a fixed header text, which a page filled with 0x33 does not
    // have.
    WriteBytes(database, Bytes(4096, 0x33));
    EXPECT_EQ(Run({"search", "pad"}), 3);
    EXPECT_NE(err_.str().find("it is damaged"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("--rebuild"), std::string::npos);
    // Without --rebuild, index refuses too rather than silently replacing what is there.
    EXPECT_EQ(Run({"index", (root_ / "library").string()}), 3);
    ASSERT_EQ(Run({"index", (root_ / "library").string(), "--rebuild"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "3 added, 0 changed, 0 unchanged, 0 removed, 0 not read\n");
    EXPECT_EQ(Run({"index", (root_ / "nowhere").string()}), 3);
    EXPECT_NE(err_.str().find("nowhere: not a folder"), std::string::npos);
    // A folder that does not exist must not make the three indexed files count as removed.
    EXPECT_EQ(out_.str(), "0 added, 0 changed, 0 unchanged, 0 removed, 0 not read\n");
}

} // namespace
} // namespace varnock::testsupport
