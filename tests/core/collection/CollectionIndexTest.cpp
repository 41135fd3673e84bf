/*
 * Runs the SQLite index of library records against real files in a folder of the test's own. A
 * test writes files, has ScanFolders take them into the index, and then searches; the ids found
 * there are what Records, SetNote, SetCategories and Similar work on. Searches answer from the
 * last scan, whereas Records goes back to the files for the bytes. Several tests close the index
 * and change its database directly, or scan from a child process, to reach states such as a
 * damaged, older or half-scanned index.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/collection/FavouriteTone.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// The seed decides the sound and the name doesn't: "Warm Pad" and "My Pad" with seed 7 count as
// the same sound in the tests below.
Bytes ToneSet(SynthAddress address, const std::string& name, std::uint8_t seed) {
    return DataSet(address, NamedRecord(kToneRecordSize, 0, name, seed));
}

// Each test gets a fresh root with the library and the index in separate folders, and an index
// that is already open. Tests that touch the database file themselves close index_ first.
class CollectionIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep test processes running side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("collection-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(root_);
        fs::create_directories(Library());
        // The data folder isn't created here, so Open has to make it along with the database.
        ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk) << index_.Error();
    }
    void TearDown() override {
        // Closed before the folder goes, so that no connection is left on a deleted database.
        index_.Close();
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    fs::path Library() const { return root_ / "library"; }
    // Beside the library folder, not in it, so a scan of the library doesn't come across the
    // index's own files.
    std::string DatabasePath() const { return (root_ / "data" / "collection.sqlite").string(); }

    // Scans the library folder alone. The counts in the result are of files, not of records.
    ScanResult Scan() {
        ScanResult result = ScanFolders(index_, {Library().string()});
        EXPECT_EQ(result.result, kCollectionOk) << index_.Error();
        return result;
    }

    std::vector<IndexedRecord> Search(const RecordQuery& query) {
        std::vector<IndexedRecord> found;
        EXPECT_EQ(index_.Search(query, found), kCollectionOk) << index_.Error();
        return found;
    }
    // The one record whose name holds text.
    IndexedRecord FindOne(const std::string& text) {
        // The query's fields in order are the text, the kind (nullopt for all kinds), whether to
        // list duplicates only, and a limit on the results.
        const std::vector<IndexedRecord> found = Search({text, std::nullopt, false});
        EXPECT_EQ(found.size(), 1u) << text;
        // With nothing found, an empty record lets the test go on to its other checks instead of
        // reading past the end.
        return found.empty() ? IndexedRecord{} : found[0];
    }

    // The same tone under two names in three files, and one other tone.
    void WriteDuplicates() {
        fs::create_directories(Library() / "sub dir");
        WriteBytes(Library() / "a.syx", Concat({ToneSet(0x040000, "Warm Pad  ", 7),
                                                ToneSet(0x040176, "Bright Pad", 8)}));
        WriteBytes(Library() / "sub dir" / "b.syx", ToneSet(0x080000, "My Pad    ", 7));
        WriteBytes(Library() / "c.syx", ToneSet(0x080200, "Warm Pad  ", 7));
    }

    fs::path root_;
    CollectionIndex index_;
};

TEST_F(CollectionIndexTest, GroupsTheSameSoundUnderEveryNameAndFile) {
    WriteDuplicates();
    const ScanResult first = Scan();
    // Three files, though they hold four records.
    EXPECT_EQ(first.added, 3);
    // Duplicates only: the three tones of seed 7 are listed and Bright Pad is left out.
    const std::vector<IndexedRecord> groups = Search({"", std::nullopt, true});
    ASSERT_EQ(groups.size(), 3u);
    // A set, because the order inside a group isn't part of what is checked.
    std::set<std::string> places;
    for (const IndexedRecord& record : groups) {
        EXPECT_EQ(record.soundPrint, groups[0].soundPrint);
        EXPECT_EQ(record.copies, 3);
        places.insert(record.position + " in " + fs::path(record.path).filename().string());
    }
    EXPECT_EQ(places, (std::set<std::string>{"tone temp 1 in a.syx", "tone memory i01 in b.syx",
                                             "tone memory i02 in c.syx"}));
    // The count includes the record itself, so a sound found once has 1 copy, not 0.
    EXPECT_EQ(Search({"bright", std::nullopt, false}).at(0).copies, 1);
}

// A kept tone gets a file of its own beside the index, however it is
// named, and stays a favourite when the user's folders are scanned again.
TEST_F(CollectionIndexTest, FavouriteTonesGetFilesOfTheirOwn) {
    WriteBytes(Library() / "a.syx", ToneSet(kToneMemoryStart, "Library   ", 1));
    Scan();
    // A name that would lead out of the folder if used as a path. It has to end up as the file
    // name "Up-x" while the tone's bytes stay as they are.
    const Bytes bytes = NamedRecord(kToneRecordSize, 0, "../Up/x  ", 9);
    ToneRecord tone{};
    std::copy(bytes.begin(), bytes.end(), tone.begin());
    const std::string folder = FavouriteFolder(DatabasePath());
    std::vector<std::string> files;
    // The same tone is kept twice, so the second must get a file name of its own rather than
    // replace the first.
    for (const char* comment : {"round 2", "round 5"}) {
        std::string written;
        std::string error;
        ASSERT_EQ(KeepFavouriteTone(index_, folder, tone, 0x10, comment, written, error),
                  kCollectionOk)
            << error;
        EXPECT_EQ(fs::path(written).parent_path(), fs::path(folder));
        files.push_back(written);
    }
    EXPECT_EQ(fs::path(files[0]).filename(), "Up-x.syx");
    EXPECT_EQ(fs::path(files[1]).filename(), "Up-x-2.syx");
    // The favourites lie outside the scanned folder, yet a scan that doesn't meet them must not
    // count them as removed.
    EXPECT_EQ(Scan().removed, 0);

    RecordQuery favourites;
    favourites.favouritesOnly = true;
    const std::vector<IndexedRecord> found = Search(favourites);
    ASSERT_EQ(found.size(), 2U);
    std::vector<IndexedRecord> records;
    ASSERT_EQ(index_.Records({found[0].id, found[1].id}, records), kCollectionOk);
    std::set<std::string> comments;
    for (const IndexedRecord& record : records) {
        // The slashes are still in the stored name; just the file name was changed.
        EXPECT_EQ(record.bytes, bytes);
        comments.insert(record.comment);
    }
    EXPECT_EQ(comments, (std::set<std::string>{"round 2", "round 5"}));
    // The ordinary library tone is still indexed beside the favourites.
    EXPECT_EQ(Search({"Library", std::nullopt, false}).size(), 1U);
}

TEST_F(CollectionIndexTest, SearchFindsPartOfANameInAnyCaseAndFiltersByKind) {
    // Tones and a patch in one file, one name in capitals and one with quotes. The patch's name
    // starts at byte 21 of its 38.
    WriteBytes(Library() / "mixed.syx",
               Concat({ToneSet(0x040000, "Warm Pad  ", 7),
                       DataSet(kPatchTempStart, NamedRecord(38, 21, "WARM BRASS      ", 3)),
                       ToneSet(0x040176, "Cold Lead ", 9), ToneSet(0x0402EC, "Say \"Hi\"  ", 10)}));
    Scan();
    // Keeps the order of the results, so the comparisons below also check that records come in the
    // order they have in the file.
    const auto names = [&](const RecordQuery& query) {
        std::vector<std::string> out;
        for (const IndexedRecord& record : Search(query)) {
            out.push_back(record.name);
        }
        return out;
    };
    // The case is mixed in the query as well as in the names, so both sides have to be folded.
    EXPECT_EQ(names({"wArM", std::nullopt, false}),
              (std::vector<std::string>{"Warm Pad", "WARM BRASS"}));
    EXPECT_EQ(names({"warm", RecordKind::Patch, false}), (std::vector<std::string>{"WARM BRASS"}));
    EXPECT_EQ(names({"", RecordKind::Tone, false}),
              (std::vector<std::string>{"Warm Pad", "Cold Lead", "Say \"Hi\""}));
    // SQL's wildcards and the index's quotes are plain characters in a search.
    EXPECT_TRUE(names({"%", std::nullopt, false}).empty());
    // As an SQL pattern this would match "Warm Pad", with the percent sign standing for the space.
    EXPECT_TRUE(names({"m%p", std::nullopt, false}).empty());
    EXPECT_EQ(names({"y \"h", std::nullopt, false}), (std::vector<std::string>{"Say \"Hi\""}));
    // The last field limits the results: the first two of the four records.
    EXPECT_EQ(names({"", std::nullopt, false, 2}),
              (std::vector<std::string>{"Warm Pad", "WARM BRASS"}));
}

TEST_F(CollectionIndexTest, RescanTouchesOnlyWhatChanged) {
    WriteDuplicates();
    Scan();
    // A second scan with nothing touched must put the three files under unchanged and under no
    // other count.
    const ScanResult unchanged = Scan();
    EXPECT_EQ(unchanged.unchanged, 3);
    EXPECT_EQ(unchanged.added + unchanged.changed + unchanged.removed, 0);

    // One file is changed, one removed and one merely touched, so that each count of the next scan
    // has exactly one cause.
    WriteBytes(Library() / "c.syx", ToneSet(0x080200, "New Name  ", 50));
    fs::remove(Library() / "sub dir" / "b.syx");
    // Same bytes, new time: read again but found the same.
    fs::last_write_time(Library() / "a.syx",
                        fs::last_write_time(Library() / "a.syx") + std::chrono::seconds(5));
    const ScanResult after = Scan();
    EXPECT_EQ(after.changed, 1);
    EXPECT_EQ(after.removed, 1);
    EXPECT_EQ(after.unchanged, 1);
    EXPECT_TRUE(Search({"my pad", std::nullopt, false}).empty());
    // Three copies have become one: b.syx is gone and c.syx holds another sound, which leaves
    // a.syx alone with the first.
    EXPECT_TRUE(Search({"", std::nullopt, true}).empty());
    EXPECT_EQ(Search({"new name", std::nullopt, false}).size(), 1u);
    const std::vector<IndexedFile> files = index_.Files();
    // A removed file keeps its row, marked as removed, though its records are no longer found.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](auto& f) { return f.removed; }), 1);

    WriteDuplicates(); // b.syx is back
    // The file that returns counts as added even though its row was still there. c.syx gets its
    // old content back too, but that is a change, not an addition.
    EXPECT_EQ(Scan().added, 1);
    EXPECT_EQ(Search({"my pad", std::nullopt, false}).size(), 1u);
}

TEST_F(CollectionIndexTest, AFolderNarrowsTheRecordsToItAndBelow) {
    WriteDuplicates();
    fs::create_directories(Library() / "sub dir" / "deeper");
    // "sub dirt" begins with "sub dir", so comparing paths by their first characters alone would
    // wrongly take it in.
    fs::create_directories(Library() / "sub dirt");
    WriteBytes(Library() / "sub dir" / "deeper" / "d.syx", ToneSet(0x080000, "Deep Bass ", 60));
    WriteBytes(Library() / "sub dirt" / "e.syx", ToneSet(0x080000, "Dirt Lead ", 61));
    WriteBytes(Library() / "sub dirt" / "notes.txt", Bytes{'h', 'i'});
    Scan();
    std::vector<std::string> folders;
    ASSERT_EQ(index_.RecordFolders(folders), kCollectionOk);
    const std::string library = Library().string();
    // The folders that hold records, in path order.
    EXPECT_EQ(folders,
              (std::vector<std::string>{library, library + "/sub dir", library + "/sub dir/deeper",
                                        library + "/sub dirt"}));
    // A multiset, because "Warm Pad" occurs twice and the sizes below count records.
    const auto names = [&](const std::string& folder) {
        RecordQuery query;
        query.folder = folder;
        std::multiset<std::string> out;
        for (const IndexedRecord& record : Search(query)) {
            out.insert(record.name);
        }
        return out;
    };
    EXPECT_EQ(names(library + "/sub dir"), (std::multiset<std::string>{"My Pad", "Deep Bass"}));
    // A slash at the end makes no difference.
    EXPECT_EQ(names(library + "/sub dir/"), names(library + "/sub dir"));
    EXPECT_EQ(names(library + "/sub dirt"), (std::multiset<std::string>{"Dirt Lead"}));
    // Four records from WriteDuplicates and the two written here. The root folder below gives the
    // same six.
    EXPECT_EQ(names(library).size(), 6u);
    EXPECT_EQ(names("/").size(), 6u);
    // The text is the start of two folder names but is no folder itself, so nothing is below it.
    EXPECT_TRUE(names(library + "/sub").empty());
}

// Favourites and comments live in the index only. A rescan keeps them, and
// when the file changes they stay with the record whose bytes are the same.
TEST_F(CollectionIndexTest, FavouritesAndCommentsOutliveRescansAndStayOutOfTheFiles) {
    WriteDuplicates();
    Scan();
    const fs::path a = Library() / "a.syx";
    // Kept to show that setting notes leaves the library file's bytes alone.
    const Bytes before = ReadWholeFile(a.string());
    ASSERT_EQ(index_.SetNote(FindOne("bright").id, true, "for the intro"), kCollectionOk);
    ASSERT_EQ(index_.SetNote(FindOne("my pad").id, false, "too dark"), kCollectionOk);
    // A note for an id that no record has is an error, not silently dropped.
    EXPECT_EQ(index_.SetNote(1'000'000, true, ""), kCollectionFailed);
    EXPECT_EQ(ReadWholeFile(a.string()), before);

    // Same bytes with a new time, then other bytes around the same record.
    fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(5));
    Scan();
    // Bright Pad keeps its bytes while its neighbour is replaced, so the file counts as changed
    // but the note must find its record again.
    WriteBytes(a,
               Concat({ToneSet(0x040000, "Other     ", 40), ToneSet(0x040176, "Bright Pad", 8)}));
    EXPECT_EQ(Scan().changed, 1);
    const IndexedRecord bright = FindOne("bright");
    EXPECT_TRUE(bright.favourite);
    EXPECT_EQ(bright.comment, "for the intro");
    // The new neighbour inherits nothing.
    EXPECT_FALSE(FindOne("other").favourite);
    EXPECT_EQ(FindOne("my pad").comment, "too dark");
    RecordQuery favourites;
    favourites.favouritesOnly = true;
    const std::vector<IndexedRecord> marked = Search(favourites);
    ASSERT_EQ(marked.size(), 1u);
    // The id is taken from the search after the rescan, not from before it.
    EXPECT_EQ(marked[0].id, bright.id);
    std::vector<IndexedRecord> withBytes;
    // Records must report the mark just as Search does.
    ASSERT_EQ(index_.Records({bright.id}, withBytes), kCollectionOk);
    EXPECT_TRUE(withBytes[0].favourite);

    // No mark and an empty comment take the note away again.
    ASSERT_EQ(index_.SetNote(bright.id, false, ""), kCollectionOk);
    EXPECT_TRUE(Search(favourites).empty());
    EXPECT_EQ(FindOne("bright").comment, "");
}

// Odd names reach the database as values: spaces, quotes, SQL and bytes that
// are not UTF-8. Files that are not library files keep their reader's status.
TEST_F(CollectionIndexTest, AnyFileNameAndAnyFileKeepsItsStatus) {
    // The last two bytes before the extension can't occur in UTF-8, so the path must be stored and
    // compared as bytes, not as text.
    const std::string odd = "it's \"odd\"; DROP TABLE files; \xff\xfe.syx";
    WriteBytes(Library() / odd, ToneSet(0x040000, "Odd Name  ", 1));
    WriteBytes(Library() / "notes.txt",
               Bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'y', 'o', 'u', '\n'});
    // The start of a MIDI file that breaks off inside its header: the format is known, but reading
    // fails.
    WriteBytes(Library() / "cut.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6});
    WriteBytes(Library() / "empty.syx", Bytes{});
    ScanResult result = Scan();
    // The empty file counts as read, with no records, and is added together with the oddly named
    // one.
    EXPECT_EQ(result.added, 2) << "the two files that could not be read are not added";
    EXPECT_EQ(result.unread, 2);
    std::map<std::string, std::pair<int, std::string>> statuses;
    for (const IndexedFile& file : index_.Files()) {
        statuses[fs::path(file.path).filename().string()] = {file.status, file.reason};
    }
    EXPECT_EQ(statuses[odd], std::make_pair(0, std::string()));
    EXPECT_EQ(statuses["notes.txt"], std::make_pair(1, std::string("Unknown format")));
    EXPECT_EQ(statuses["cut.mid"], std::make_pair(2, std::string("Read error")));
    EXPECT_EQ(statuses["empty.syx"], std::make_pair(0, std::string()));
    result = Scan();
    EXPECT_EQ(result.unchanged, 2);
    // Files that couldn't be read are counted as unread on each scan and don't pass over to
    // unchanged.
    EXPECT_EQ(result.unread, 2);
    const std::vector<IndexedRecord> found = Search({"odd", std::nullopt, false});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(fs::path(found[0].path).filename().string(), odd);
}

TEST_F(CollectionIndexTest, CancelKeepsWhatWasDoneAndTheNextScanFinishes) {
    for (int i = 0; i < 5; ++i) {
        WriteBytes(Library() / ("t" + std::to_string(i) + ".syx"),
                   ToneSet(0x040000, "Tone " + std::to_string(i), static_cast<std::uint8_t>(i)));
    }
    std::vector<int> seen;
    const ScanResult cancelled =
        ScanFolders(index_, {Library().string()}, [&](const ScanProgress& p) {
            // The callback runs once before the first file and again after each one. Returning
            // false at 2 stops the scan there, which gives 0, 1, 2.
            seen.push_back(p.filesDone);
            EXPECT_EQ(p.filesFound, 5);
            return p.filesDone < 2;
        });
    EXPECT_EQ(cancelled.result, kCollectionCancelled);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    std::int64_t count = 0;
    ASSERT_EQ(index_.RecordCount(count), kCollectionOk);
    // One record from each of the two finished files: cancelling keeps them rather than rolling
    // them back.
    EXPECT_EQ(count, 2);
    const ScanResult rest = Scan();
    // The scan picks up where the other stopped: 3 new files, and the 2 done before are
    // recognised.
    EXPECT_EQ(rest.added, 3);
    EXPECT_EQ(rest.unchanged, 2);
}

// A scan dies after its first commit (past 1,000 files) with the sounds it
// found not yet counted. While it runs nobody takes it for dead, and its new
// sounds have no likeness yet; once it is gone, the next scan adds its files
// again and counts every copy.
TEST_F(CollectionIndexTest, AScanKilledMidwayIsFinishedOnceItIsGone) {
    WriteDuplicates();
    Scan();
    // Enough to get past the first commit at 1,000 files and leave more to do after it.
    constexpr int kFiles = 1050;
    for (int i = 0; i < kFiles; ++i) {
        Bytes own = NamedRecord(kToneRecordSize, 0, "Own " + std::to_string(i) + "     ", 9);
        // The number is spread over two bytes of seven bits, as MIDI data needs, so that each file
        // has a sound of its own. For file 249 they are 121 and 1.
        own[20] = static_cast<std::uint8_t>(i & 0x7F);
        own[21] = static_cast<std::uint8_t>(i >> 7);
        // Adding 10000 gives the names equal length, so path order is also number order and the
        // files in the first commit are known: after a.syx and c.syx come numbers 0 to 997.
        WriteBytes(Library() / ("n" + std::to_string(10000 + i) + ".syx"),
                   Concat({ToneSet(0x080000, "Warm Pad  ", 7), DataSet(0x080200, own)}));
    }
    // An SQLite connection must not be carried over a fork, so it is closed here and each process
    // opens its own.
    index_.Close();
    // One pipe for each direction: the child reports that it has got far enough, and the parent
    // tells it when to die.
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CollectionIndex scanning;
        if (scanning.Open(DatabasePath()) == kCollectionOk) {
            ScanFolders(scanning, {Library().string()}, [&](const ScanProgress& p) {
                // At 1,040 files the first commit is done and the next 40 files are still
                // uncommitted. The child reports, waits for the parent's byte and then exits at
                // once, without destructors, so the scan isn't tidied up.
                if (p.filesDone == 1040) {
                    char go = 0;
                    (void)!::write(fromChild[1], &go, 1);
                    (void)!::read(toChild[0], &go, 1);
                    ::_exit(0);
                }
                return true;
            });
        }
        ::_exit(1);
    }
    char stopped = 0;
    // Blocks until the child has stopped inside its scan, so the checks below see a scan that is
    // alive and half done.
    ASSERT_EQ(::read(fromChild[0], &stopped, 1), 1);
    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk) << index_.Error();
    std::int64_t count = 0;
    ASSERT_EQ(index_.RecordCount(count), kCollectionOk);
    // The first commit came after a.syx, c.syx and 998 of the new files.
    EXPECT_EQ(count, 4 + 2 * 998) << "a running scan's records were taken back";
    std::vector<SimilarRecord> notYet;
    // File 997 is the last one in the first commit, so its record can be found although the scan
    // hasn't finished.
    EXPECT_EQ(index_.Similar(FindOne("own 997").id, 5, notYet), kCollectionOk) << index_.Error();
    EXPECT_TRUE(notYet.empty()) << "its sound is compared once the scan ends";
    // Lets the child go on to its exit.
    ASSERT_EQ(::write(toChild[1], &stopped, 1), 1);
    int status = 0;
    // The child must be gone before the next scan, which would otherwise take it for a scan still
    // running.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
        ::close(fd);
    }

    const ScanResult rest = Scan();
    // The whole set is added again, including the 998 files already committed, while the three
    // files of the earlier finished scan stay unchanged.
    EXPECT_EQ(rest.added, kFiles);
    EXPECT_EQ(rest.unchanged, 3);
    std::set<int> copies;
    for (const IndexedRecord& record : Search({"warm pad", std::nullopt, false})) {
        copies.insert(record.copies);
    }
    // The sound is in the 1,050 new files and in a.syx, b.syx and c.syx, which makes 1,053. A set
    // with one value shows that the records agree.
    EXPECT_EQ(copies, std::set<int>{3 + kFiles});
    EXPECT_EQ(Search({"", std::nullopt, true}).size(), static_cast<std::size_t>(3 + kFiles));
    std::vector<SimilarRecord> similar;
    // File 249 was in the dead scan's commit, so its likeness must have been made up for by now.
    ASSERT_EQ(index_.Similar(FindOne("own 249").id, 1, similar), kCollectionOk) << index_.Error();
    EXPECT_EQ(similar.size(), 1u);
}

// A folder that cannot be listed (an unplugged disk) is not a folder whose
// files were all removed.
TEST_F(CollectionIndexTest, AMissingFolderRemovesNothing) {
    WriteDuplicates();
    Scan();
    // Moves the folder away with its files intact, as an unplugged disk would.
    fs::rename(Library(), root_ / "elsewhere");
    const ScanResult result = ScanFolders(index_, {Library().string()});
    EXPECT_EQ(result.missingFolders, std::vector<std::string>{Library().string()});
    EXPECT_EQ(result.removed, 0);
    // The records can still be searched while their folder is away.
    EXPECT_EQ(Search({"", std::nullopt, false}).size(), 4u);
}

TEST_F(CollectionIndexTest, RecordsComeBackWithTheirBytesInTheOrderAsked) {
    WriteDuplicates();
    Scan();
    const std::vector<IndexedRecord> all = Search({"", std::nullopt, false});
    ASSERT_EQ(all.size(), 4u);
    std::vector<IndexedRecord> chosen;
    // Asked for in reverse, so an answer in id order would be noticed.
    ASSERT_EQ(index_.Records({all[3].id, all[0].id}, chosen), kCollectionOk);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].id, all[3].id);
    // all[0] is the first record of a.syx, and its bytes must be exactly those written.
    EXPECT_EQ(chosen[1].bytes, NamedRecord(kToneRecordSize, 0, "Warm Pad  ", 7));
    std::vector<IndexedRecord> none;
    // One unknown id makes the call fail, and the error says so.
    EXPECT_EQ(index_.Records({all[0].id + 1000}, none), kCollectionFailed);
    EXPECT_NE(index_.Error().find("no record"), std::string::npos);
    // The bytes come from the file: one changed since the scan is told, not
    // read as the record it was.
    const IndexedRecord mine = FindOne("my pad");
    // The name stays and the sound changes. No scan follows, so the index still describes the old
    // content.
    WriteBytes(mine.path, ToneSet(0x080000, "My Pad    ", 70));
    EXPECT_EQ(index_.Records({mine.id}, none), kCollectionFailed);
    EXPECT_NE(index_.Error().find("b.syx no longer holds"), std::string::npos) << index_.Error();
}

// The index is a cache: one that cannot be used says so plainly and is
// rebuilt from the files.
TEST_F(CollectionIndexTest, DamagedReadOnlyOrNewerIndexFailsClearlyAndRebuilds) {
    WriteDuplicates();
    Scan();
    index_.Close();
    const std::string path = DatabasePath();
    // SQLite's write-ahead log and its shared-memory file. They go too, so that nothing from them
    // can stand in for the content overwritten next.
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    // Without a valid SQLite header, the file can't be opened as a database.
    WriteBytes(path, Bytes(8192, 0x5A));
    CollectionIndex damaged;
    EXPECT_EQ(damaged.Open(path), kCollectionFailed);
    EXPECT_NE(damaged.Error().find("it is damaged"), std::string::npos) << damaged.Error();
    EXPECT_NE(damaged.Error().find(path), std::string::npos);
    // Nothing can be saved from such a file, unlike the index that is merely too new in the next
    // test.
    EXPECT_FALSE(damaged.NotesReadable());
    // Rebuild works on the object whose Open has just failed; it still knows the path.
    ASSERT_EQ(damaged.Rebuild(), kCollectionOk) << damaged.Error();
    // The new index is empty, so the three files count as added again.
    EXPECT_EQ(ScanFolders(damaged, {Library().string()}).added, 3);
    std::vector<IndexedRecord> found;
    ASSERT_EQ(damaged.Search({"pad", std::nullopt, false}, found), kCollectionOk);
    EXPECT_EQ(found.size(), 4u);
    damaged.Close();

    fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
    // Root may write regardless of the file's permissions, so the check means something for
    // ordinary users only.
    if (::geteuid() != 0) {
        CollectionIndex readOnly;
        EXPECT_EQ(readOnly.Open(path), kCollectionFailed);
        EXPECT_NE(readOnly.Error().find("cannot be written"), std::string::npos)
            << readOnly.Error();
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Raises the schema number stored in the database above what this program knows.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    CollectionIndex newer;
    EXPECT_EQ(newer.Open(path), kCollectionFailed);
    EXPECT_NE(newer.Error().find("newer version"), std::string::npos) << newer.Error();
}

// Rebuilt because it is too new for this program, the index keeps the
// notes it could still read; they are back with their records after a scan.
TEST_F(CollectionIndexTest, ARebuildCarriesOverTheNotesItCanRead) {
    WriteDuplicates();
    Scan();
    ASSERT_EQ(index_.SetNote(FindOne("bright").id, true, "for the intro"), kCollectionOk);
    ASSERT_EQ(index_.SetNote(FindOne("my pad").id, false, "too dark"), kCollectionOk);
    index_.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionFailed);
    // Open refuses the index, yet its notes can be read; this tells a caller that a rebuild won't
    // lose them.
    EXPECT_TRUE(index_.NotesReadable());
    ASSERT_EQ(index_.Rebuild(), kCollectionOk) << index_.Error();
    // The rebuild brings no records along. They come from the scan, and the notes wait until then.
    EXPECT_TRUE(Search({}).empty());
    EXPECT_EQ(Scan().added, 3);
    EXPECT_EQ(Search({}).size(), 4u);
    const IndexedRecord bright = FindOne("bright");
    EXPECT_TRUE(bright.favourite);
    EXPECT_EQ(bright.comment, "for the intro");
    EXPECT_FALSE(FindOne("my pad").favourite);
    EXPECT_EQ(FindOne("my pad").comment, "too dark");
    // "My Pad" has the same sound as these two and carries a note. Notes go by the whole record,
    // name included, so they must not spread to other copies of the sound.
    for (const IndexedRecord& warm : Search({"warm", std::nullopt, false})) {
        EXPECT_FALSE(warm.favourite);
        EXPECT_EQ(warm.comment, "");
    }
}

// Copies are counted once per sound and kept as files come, change and go:
// every record of a sound reports them all, whatever the search.
TEST_F(CollectionIndexTest, CopiesStayCountedAsFilesComeChangeAndGo) {
    constexpr int kFiles = 30;
    for (int i = 0; i < kFiles; ++i) {
        // Half the files call the shared sound "Warm Pad" and half give it a name of their own.
        // The name is cut to ten characters below, since "Copy 10" with its four spaces has
        // eleven.
        const std::string name = i % 2 ? "Warm Pad  " : "Copy " + std::to_string(i) + "    ";
        WriteBytes(Library() / ("f" + std::to_string(i) + ".syx"),
                   Concat({ToneSet(0x080000, name.substr(0, 10), 7),
                           ToneSet(0x080200, "Own " + std::to_string(i) + "     ",
                                   static_cast<std::uint8_t>(100 + i))}));
    }
    Scan();
    const auto copiesOf = [&](const RecordQuery& query) {
        std::set<int> copies;
        for (const IndexedRecord& record : Search(query)) {
            copies.insert(record.copies);
        }
        return copies;
    };
    // A search for one name finds half of the copies, but the count must still cover the 30 under
    // both names.
    EXPECT_EQ(copiesOf({"warm pad", std::nullopt, false}), std::set<int>{kFiles});
    EXPECT_EQ(copiesOf({"copy", std::nullopt, false}), std::set<int>{kFiles});
    EXPECT_EQ(copiesOf({"own", std::nullopt, false}), std::set<int>{1});
    EXPECT_EQ(Search({"", std::nullopt, true}).size(), static_cast<std::size_t>(kFiles));

    // Five files go, and the two written next lose the shared sound as well: 30 - 7 leaves 23.
    for (int i = 0; i < 5; ++i) {
        fs::remove(Library() / ("f" + std::to_string(i) + ".syx"));
    }
    WriteBytes(Library() / "f5.syx", ToneSet(0x080000, "Changed   ", 9));
    // Seed 106 is what file 6 had as 100 + 6, now in the first slot instead of the second.
    WriteBytes(Library() / "f6.syx", ToneSet(0x080000, "Own 6     ", 106));
    Scan();
    EXPECT_EQ(copiesOf({"pad", std::nullopt, false}), std::set<int>{kFiles - 7});
    EXPECT_EQ(copiesOf({"changed", std::nullopt, false}), std::set<int>{1});
    // Own 6 moved to another slot of its file: the same sound, one copy.
    EXPECT_EQ(copiesOf({"own 6", std::nullopt, false}), std::set<int>{1});
    const std::vector<IndexedRecord> dups = Search({"", std::nullopt, true});
    EXPECT_EQ(dups.size(), static_cast<std::size_t>(kFiles - 7));
}

// A scan that finds more new sounds than it holds sets them aside and still
// counts each once, also those it finds again after.
TEST_F(CollectionIndexTest, SoundsSetAsideDuringAScanAreCountedOnce) {
    // Lowers the number of new sounds held during a scan to 2, so that a handful of files is
    // enough to go over it. It has to be set before the scan.
    index_.HoldNewSounds(2);
    WriteDuplicates();
    // The shared sound comes back in each of these files, after other new sounds have pushed the
    // scan past its limit.
    for (int i = 0; i < 6; ++i) {
        WriteBytes(Library() / ("o" + std::to_string(i) + ".syx"),
                   Concat({ToneSet(0x080000, "Own " + std::to_string(i) + "     ",
                                   static_cast<std::uint8_t>(20 + i)),
                           ToneSet(0x080200, "Warm Pad  ", 7)}));
    }
    Scan();
    std::set<int> copies;
    for (const IndexedRecord& record : Search({"warm pad", std::nullopt, false})) {
        copies.insert(record.copies);
    }
    // Three copies from WriteDuplicates and one from each of the six files.
    EXPECT_EQ(copies, std::set<int>{9});
    EXPECT_EQ(FindOne("own 5").copies, 1);
    std::vector<SimilarRecord> similar;
    // The limit of 20 is above the number of records, so nothing is cut off and the distinct
    // sounds can be counted.
    ASSERT_EQ(index_.Similar(FindOne("own 5").id, 20, similar), kCollectionOk) << index_.Error();
    // Every other sound once: the shared one, Bright Pad and five own.
    std::set<std::uint64_t> sounds;
    for (const SimilarRecord& near : similar) {
        sounds.insert(near.record.soundPrint);
    }
    EXPECT_EQ(sounds.size(), 7u);
}

// Categories come from the names by the table in the index's folder, follow
// a change of its words, and the user's own stay over a rescan.
TEST_F(CollectionIndexTest, CategoriesComeFromNamesAndTheUserSetsThem) {
    // One name that gives Bass, one that the built-in words don't know, and one abbreviated piano.
    WriteBytes(Library() / "a.syx",
               Concat({ToneSet(0x080000, "Slap Bass ", 1), ToneSet(0x080200, "Wurly 2   ", 2),
                       ToneSet(0x080400, "Grand Pno ", 3)}));
    Scan();
    RecordQuery basses;
    basses.categories = CategoryBit(Category::Bass);
    ASSERT_EQ(Search(basses).size(), 1u);
    EXPECT_EQ(Search(basses)[0].name, "Slap Bass");
    // A name with no known word gets no category rather than a guess.
    EXPECT_EQ(FindOne("wurly").categories, 0u);

    // The table is read when the index is opened, so it has to be closed and opened again for new
    // words to count.
    index_.Close();
    // Two lines: "wurly=e-piano" is a valid entry, and "bad" has no equals sign and must be
    // reported with its line number, 2.
    WriteBytes(fs::path(DatabasePath()).parent_path() / kCategoryTableFile,
               Bytes{'w', 'u', 'r', 'l', 'y', '=', 'e', '-', 'p', 'i', 'a', 'n', 'o', '\n', 'b',
                     'a', 'd', '\n'});
    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk) << index_.Error();
    ASSERT_EQ(index_.CategoryProblems().size(), 1u);
    EXPECT_NE(index_.CategoryProblems()[0].find("categories.txt:2: "), std::string::npos);
    // The category has changed with the table, without a scan in between.
    EXPECT_EQ(FindOne("wurly").categories, CategoryBit(Category::EPiano));

    const IndexedRecord piano = FindOne("grand");
    EXPECT_FALSE(piano.categoriesSet);
    // Sets categories that the name doesn't suggest, so a rescan that worked them out again would
    // be noticed.
    ASSERT_EQ(index_.SetCategories(piano.id,
                                   CategoryBit(Category::Bass) | CategoryBit(Category::Effects)),
              kCollectionOk);
    // A new time makes the next scan read the file again.
    fs::last_write_time(Library() / "a.syx",
                        fs::last_write_time(Library() / "a.syx") + std::chrono::seconds(5));
    Scan();
    // Slap Bass by its name and Grand Pno by the user's choice.
    EXPECT_EQ(Search(basses).size(), 2u);
    EXPECT_TRUE(FindOne("grand").categoriesSet);
    // No value hands the record back to the table. Grand Pno is Piano again, so the file's words
    // add to the built-in ones and don't replace them.
    ASSERT_EQ(index_.SetCategories(FindOne("grand").id, std::nullopt), kCollectionOk);
    EXPECT_EQ(FindOne("grand").categories, CategoryBit(Category::Piano));
    EXPECT_FALSE(FindOne("grand").categoriesSet);
}

// The nearest sounds first: the record's own copies at 100 %, a close
// relative next, and only records of its kind.
TEST_F(CollectionIndexTest, SimilarSoundsComeNearestFirst) {
    Bytes tone = NamedRecord(kToneRecordSize, 0, "Warm Pad  ", 7);
    Bytes close = NamedRecord(kToneRecordSize, 0, "Close     ", 7);
    // Flips one bit of the first partial's filter cutoff. The result is another sound, but far
    // nearer than one filled from seed 90.
    close[PartialStart(0) + kPartialTvfCutoff] ^= 0x08;
    WriteBytes(Library() / "a.syx",
               Concat({DataSet(0x080000, tone), DataSet(0x080200, close),
                       ToneSet(0x080400, "Far       ", 90),
                       DataSet(kPatchTempStart, NamedRecord(38, 21, "A Patch         ", 7))}));
    WriteBytes(Library() / "b.syx", ToneSet(0x080000, "Renamed   ", 7));
    Scan();
    std::vector<SimilarRecord> similar;
    ASSERT_EQ(index_.Similar(FindOne("warm").id, 10, similar), kCollectionOk) << index_.Error();
    std::vector<std::string> names(similar.size());
    std::transform(similar.begin(), similar.end(), names.begin(),
                   [](const SimilarRecord& found) { return found.record.name; });
    // The record asked about isn't in its own list; its copy in the other file comes first.
    EXPECT_EQ(names, (std::vector<std::string>{"Renamed", "Close", "Far"}));
    ASSERT_EQ(similar.size(), 3u);
    EXPECT_DOUBLE_EQ(similar[0].likeness, 100.0);
    EXPECT_LT(similar[1].likeness, 100.0);
    EXPECT_GT(similar[1].likeness, similar[2].likeness);
    similar.clear();
    // The limit cuts the list after the nearest.
    ASSERT_EQ(index_.Similar(FindOne("warm").id, 1, similar), kCollectionOk);
    EXPECT_EQ(similar.size(), 1u);
    EXPECT_EQ(index_.Similar(1, 1, similar), kCollectionFailed);
}

// A rebuild that cannot write its new index (a full disk) leaves the old
// one as it was, records and notes, and does not advise another rebuild.
TEST_F(CollectionIndexTest, ARebuildThatCannotWriteKeepsTheOldIndex) {
    WriteDuplicates();
    Scan();
    ASSERT_EQ(index_.SetNote(FindOne("bright").id, true, "for the intro"), kCollectionOk);
    index_.Close();
    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk);
    int rebuilt = 0;
    {
        // Limits file size to 1,024 bytes, which stands in for a full disk. The block ends right
        // after the rebuild, so that the limit doesn't affect the checks that follow.
        FileSizeLimit full(1024);
        rebuilt = index_.Rebuild();
    }
    EXPECT_EQ(rebuilt, kCollectionFailed);
    // Rebuilding again would fail for the same reason, so neither the flag nor the error text may
    // suggest it.
    EXPECT_FALSE(index_.RebuildHelps()) << index_.Error();
    EXPECT_EQ(index_.Error().find("Rebuilding"), std::string::npos) << index_.Error();
    // The unfinished new index is cleared away and doesn't stay beside the old one.
    EXPECT_FALSE(fs::exists(DatabasePath() + ".rebuild"));

    // A second connection reads what is really on disk, whatever state the failed rebuild left
    // index_ in.
    CollectionIndex again;
    ASSERT_EQ(again.Open(DatabasePath()), kCollectionOk) << again.Error();
    std::vector<IndexedRecord> all;
    ASSERT_EQ(again.Search({}, all), kCollectionOk);
    EXPECT_EQ(all.size(), 4u);
    RecordQuery favourites;
    favourites.favouritesOnly = true;
    std::vector<IndexedRecord> marked;
    ASSERT_EQ(again.Search(favourites, marked), kCollectionOk);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].comment, "for the intro");
}

// A rebuild under another connection, idle or writing, would pull the index
// from under it and lose what it commits; it is refused until that closes.
TEST_F(CollectionIndexTest, ARebuildIsRefusedWhileTheIndexIsInUse) {
    WriteDuplicates();
    Scan();
    // An idle connection holds no transaction, so it could be overlooked more easily than one that
    // is writing; both must block the rebuild.
    for (bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "writing" : "idle");
        CollectionIndex other;
        ASSERT_EQ(other.Open(DatabasePath()), kCollectionOk) << other.Error();
        if (writing) {
            // Opens a transaction that stays open across the refused rebuild and is committed
            // further down.
            ASSERT_EQ(other.Begin(), kCollectionOk);
        }
        ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk);
        EXPECT_EQ(index_.Rebuild(), kCollectionFailed);
        EXPECT_NE(index_.Error().find("in use"), std::string::npos) << index_.Error();
        std::vector<IndexedRecord> bright;
        // The other connection must still work on the same database after the refusal.
        ASSERT_EQ(other.Search({"bright", std::nullopt, false}, bright), kCollectionOk);
        ASSERT_EQ(bright.size(), 1u);
        ASSERT_EQ(other.SetNote(bright[0].id, true, writing ? "written" : "idle"), kCollectionOk);
        if (writing) {
            ASSERT_EQ(other.Commit(), kCollectionOk);
        }
        other.Close();
        // Opened anew after the other connection has closed; the note it wrote must now be in the
        // index, which shows that the file wasn't swapped.
        ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk);
        EXPECT_EQ(FindOne("bright").comment, writing ? "written" : "idle");
    }
    // Alone, the rebuild goes ahead and keeps the note.
    ASSERT_EQ(index_.Rebuild(), kCollectionOk) << index_.Error();
    // The rebuilt index has no records until a scan, and FindOne needs one to show the note.
    Scan();
    EXPECT_EQ(FindOne("bright").comment, "written");
}

// Commands that only read open the index so: they work on one they may not
// write and never create or change one.
TEST_F(CollectionIndexTest, AReadOnlyOpenNeitherCreatesNorWrites) {
    index_.Close();
    // Neither the file nor its folder exists.
    const std::string missing = (root_ / "none" / "collection.sqlite").string();
    CollectionIndex reader;
    EXPECT_EQ(reader.Open(missing, CollectionAccess::ReadOnly), kCollectionFailed);
    // There is nothing to rebuild, so it must not be advised.
    EXPECT_FALSE(reader.RebuildHelps());
    EXPECT_FALSE(fs::exists(missing));

    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk);
    WriteDuplicates();
    Scan();
    index_.Close();
    // With the file itself read-only, an open that needed to write would fail here for an ordinary
    // user.
    fs::permissions(DatabasePath(), fs::perms::owner_read, fs::perm_options::replace);
    ASSERT_EQ(reader.Open(DatabasePath(), CollectionAccess::ReadOnly), kCollectionOk)
        << reader.Error();
    std::vector<IndexedRecord> found;
    ASSERT_EQ(reader.Search({"pad", std::nullopt, false}, found), kCollectionOk);
    EXPECT_EQ(found.size(), 4u);
    // Writing through a read-only connection fails and must not be passed over in silence.
    EXPECT_EQ(reader.SetNote(found[0].id, true, ""), kCollectionFailed);
    reader.Close();
    fs::permissions(DatabasePath(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
}

// A save killed half-way leaves its temporary file beside the target; it is
// not a library of the user's.
TEST_F(CollectionIndexTest, AKilledSavesTemporaryFileIsNotIndexed) {
    WriteBytes(Library() / "big.syx", ToneSet(0x040000, "Kept      ", 1));
    // The form of such a temporary name: a dot, the target's name, another dot and six characters.
    // The content is a valid library file, so the name alone has to rule it out.
    WriteBytes(Library() / ".big.syx.Ab3xZ9", ToneSet(0x040000, "Half Saved", 2));
    WriteBytes(Library() / ".hidden.syx", ToneSet(0x040000, "Hidden    ", 3));
    // big.syx and the hidden file. A leading dot by itself doesn't exclude a file.
    EXPECT_EQ(Scan().added, 2);
    EXPECT_TRUE(Search({"half", std::nullopt, false}).empty());
    EXPECT_EQ(Search({"hidden", std::nullopt, false}).size(), 1u);
}

// An index of the first version, as that program wrote it: brought up to
// date when opened, its files read again by the next scan, and then it
// works as a new one does.
TEST_F(CollectionIndexTest, AnOlderIndexIsMigratedAndItsFilesReadAgain) {
    WriteDuplicates();
    index_.Close();
    // Makes way for a database built by hand at the same path.
    fs::remove(DatabasePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
    // The tables of schema 1, which has no notes. c.syx is entered with a made-up size, time and
    // hash and one short record, so that leftovers from the old index would be easy to see.
    const std::string firstVersion =
        "CREATE TABLE files (id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE,"
        " size INTEGER NOT NULL, mtime INTEGER NOT NULL, hash INTEGER, status INTEGER NOT NULL,"
        " reason TEXT NOT NULL, removed INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE data_sets (id INTEGER PRIMARY KEY, file_id INTEGER NOT NULL,"
        " ordinal INTEGER NOT NULL, address INTEGER NOT NULL, length INTEGER NOT NULL,"
        " kind INTEGER NOT NULL);"
        "CREATE TABLE records (id INTEGER PRIMARY KEY, file_id INTEGER NOT NULL,"
        " data_set INTEGER NOT NULL, kind INTEGER NOT NULL, name TEXT NOT NULL,"
        " lname TEXT NOT NULL, position TEXT NOT NULL, address INTEGER NOT NULL,"
        " full_print INTEGER NOT NULL, sound_print INTEGER NOT NULL, bytes BLOB NOT NULL);"
        "INSERT INTO files VALUES (1, CAST('" +
        (Library() / "c.syx").string() +
        "' AS BLOB), 1, 1, 7, 0, '', 0);"
        "INSERT INTO records VALUES (1, 1, 0, 0, 'Old Name', 'old name', 'tone memory i02',"
        " 524800, 1, 2, x'00');"
        "PRAGMA user_version=1;";
    ASSERT_EQ(sqlite3_exec(db, firstVersion.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk) << index_.Error();
    // Opening drops the old records rather than showing them half converted.
    EXPECT_TRUE(Search({}).empty());
    const ScanResult scan = Scan();
    EXPECT_EQ(scan.added, 2);
    // The row of c.syx outlived the migration, so that file counts as changed, while a.syx and
    // b.syx were never in this index and count as added.
    EXPECT_EQ(scan.changed, 1);
    const std::vector<IndexedRecord> warm = Search({"warm pad", std::nullopt, false});
    ASSERT_EQ(warm.size(), 2u);
    EXPECT_EQ(warm[0].copies, 3);
    // Notes work although the old schema had no table for them.
    EXPECT_EQ(index_.SetNote(warm[0].id, true, "kept"), kCollectionOk) << index_.Error();
    EXPECT_EQ(Scan().unchanged, 3);
}

// An index that kept whole digests keeps its notes with their records when
// it comes to keep their low bits only.
TEST_F(CollectionIndexTest, NotesStayWithTheirRecordsWhenTheDigestsAreShortened) {
    WriteDuplicates();
    Scan();
    ASSERT_EQ(index_.SetNote(FindOne("bright").id, true, "for the intro"), kCollectionOk);
    index_.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
    // Sets bits from bit 31 up in both tables and gives the older schema number, which imitates an
    // index with longer digests. Notes and records must be shortened alike, or they would no
    // longer match.
    const char* wholeDigests = "UPDATE notes SET full_print = full_print | (12345 << 31);"
                               "UPDATE records SET full_print = full_print | (12345 << 31);"
                               "PRAGMA user_version=6;";
    ASSERT_EQ(sqlite3_exec(db, wholeDigests, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(index_.Open(DatabasePath()), kCollectionOk) << index_.Error();
    const IndexedRecord bright = FindOne("bright");
    EXPECT_TRUE(bright.favourite);
    EXPECT_EQ(bright.comment, "for the intro");
    std::vector<IndexedRecord> withBytes;
    // Records checks the file against the stored digest, so this fails if the digest was shortened
    // wrongly.
    EXPECT_EQ(index_.Records({bright.id}, withBytes), kCollectionOk) << index_.Error();
    // Unlike the first schema's migration, this one doesn't have the files read again.
    EXPECT_EQ(Scan().unchanged, 3);
    EXPECT_TRUE(FindOne("bright").favourite);
}

// Every real file indexes with a status; the factory dump gives its 64 tone
// memory tones, both banks of patch and timbre memory and its system area.
TEST_F(CollectionIndexTest, RealFilesIndexWithAStatusAndTheFactoryDumpIsWhole) {
    const fs::path real = RealFile("");
    if (real.empty()) {
        // The real files may not be on this machine; the test is then skipped, not failed.
        GTEST_SKIP() << "real test data not found under " VARNOCK_TESTDATA_DIR;
    }
    const ScanResult result = ScanFolders(index_, {real.string()});
    ASSERT_EQ(result.result, kCollectionOk) << index_.Error();
    // Counted independently of the scan, over subfolders too, to compare with what it reports.
    const auto onDisk =
        std::count_if(fs::recursive_directory_iterator(real), fs::recursive_directory_iterator(),
                      [](const fs::directory_entry& e) { return e.is_regular_file(); });
    // A file that cannot be read is indexed with its status, counted apart.
    EXPECT_EQ(result.added + result.unread, onDisk);
    EXPECT_EQ(std::ssize(index_.Files()), onDisk);
    for (const IndexedFile& file : index_.Files()) {
        EXPECT_TRUE(file.status >= 0 && file.status <= 2) << file.path;
        // A reason is given exactly when the status isn't 0.
        EXPECT_EQ(file.reason.empty(), file.status == 0) << file.path;
    }

    std::map<std::string, int> kinds;
    std::set<std::string> tonePositions;
    for (const IndexedRecord& record : Search({"", std::nullopt, false})) {
        // The factory dump. The other files' records are passed over here.
        if (fs::path(record.path).filename() == "D5__ORIG.MID") {
            ++kinds[std::string(RecordKindWord(record.kind))];
            if (record.kind == RecordKind::Tone) {
                tonePositions.insert(record.position);
            }
        }
    }
    // 128 patches and 128 timbres are two banks of 64 each.
    EXPECT_EQ(kinds, (std::map<std::string, int>{
                         {"tone", 64}, {"patch", 128}, {"timbre", 128}, {"system", 1}}));
    // 64 different positions show that no slot was reported twice, which the count of tones alone
    // would not.
    EXPECT_EQ(tonePositions.size(), 64u);
    EXPECT_TRUE(tonePositions.contains("tone memory i01"));
    EXPECT_TRUE(tonePositions.contains("tone memory i64"));
}

} // namespace
} // namespace varnock::testsupport
