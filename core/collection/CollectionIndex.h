#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/collection/CategoryTable.h"
#include "core/collection/CollectionRecord.h"
#include "core/collection/SqliteStatement.h"

struct sqlite3;

namespace varnock {

class LibraryList;
struct KeptNote;

// The user's own category words, in the folder of the index.
constexpr const char* kCategoryTableFile = "categories.txt";

// Results of the collection's operations, the program's own small numbers.
constexpr int kCollectionOk = 0;
constexpr int kCollectionCancelled = 2;
constexpr int kCollectionFailed = 3;

// The schema this program writes; an older index is migrated step by step.
constexpr int kCollectionSchemaVersion = 7;

// A library file as the index last saw it.
struct IndexedFile {
    std::int64_t id = 0;
    std::string path; // the file system's bytes, whatever they are
    std::int64_t size = 0;
    std::int64_t mtime = 0; // nanoseconds
    std::optional<std::uint64_t> hash;
    int status = 0;     // a FileStatus
    std::string reason; // why it was not read, in words
    bool removed = false;
};

struct IndexedRecord {
    std::int64_t id = 0;
    RecordKind kind = RecordKind::Tone;
    std::string name;
    std::string position;
    std::string path;
    SynthAddress address = 0;
    // The low 31 bits of the digest of every byte: enough to tell it from
    // the others of its file.
    std::uint64_t fullPrint = 0;
    std::uint64_t soundPrint = 0;
    // Records in the index with the same sound, this one included.
    int copies = 0;
    // The user's own marks, kept in the index and never in the file.
    bool favourite = false;
    std::string comment;
    // Found from the name, or as the user set them.
    CategorySet categories = 0;
    bool categoriesSet = false;
    std::vector<std::uint8_t> bytes; // only from Records()
};

struct SimilarRecord {
    IndexedRecord record;
    double likeness = 0; // percent
};

struct RecordQuery {
    std::string text; // part of the name, any case; empty for every record
    std::optional<RecordKind> kind;
    // Only sounds found more than once, grouped together.
    bool duplicatesOnly = false;
    // At most this many records, the first in order; 0 for all.
    std::size_t limit = 0;
    // Only records of files in this folder or below it; empty for all.
    std::string folder{};
    bool favouritesOnly = false;
    // Only records of any of these categories; 0 for all.
    CategorySet categories = 0;
    // Leaves out this many records first, for the next page.
    std::size_t offset = 0;
};

// How a command uses the index: one that only reads it opens it so, and
// then works on an index it may not write and never creates one.
enum class CollectionAccess { ReadWrite, ReadOnly };

// The collection's index: every library file found under the folders the
// user chose, its data sets and the whole records in them, in one SQLite
// database. It is a cache of the files: when it cannot be used, Rebuild
// makes a new one and a scan fills it again. Paths and names reach the
// database only as bound values.
class CollectionIndex {
  public:
    CollectionIndex() = default;
    ~CollectionIndex();
    CollectionIndex(const CollectionIndex&) = delete;
    CollectionIndex& operator=(const CollectionIndex&) = delete;

    // Opens or creates the index at path and brings its schema up to date;
    // read-only, opens an up-to-date index that is there.
    int Open(const std::string& path, CollectionAccess access = CollectionAccess::ReadWrite);
    // Replaces the index at the open path by an empty one. The favourites
    // and comments that can still be read from it are carried over, and
    // come back with their records on the next scan. The new index is made
    // beside the old one and takes its place only when it is complete, so a
    // rebuild that fails leaves the old one as it was. Refused while another
    // connection has the index open: it would go on with the old one.
    int Rebuild();
    // Whether the last failure is one a rebuild mends: a damaged index, or
    // one of a newer version. A full disk, a lock or a file the user may not
    // write is not.
    bool RebuildHelps() const { return rebuildHelps_; }
    // Whether Rebuild would carry them over: the old index's notes read, or
    // there is no old index to lose them with.
    bool NotesReadable() const;
    void Close();
    // What went wrong last, for the user.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    int Begin();
    int Commit();
    // Drops the change begun, keeping the error of what made it fail.
    void Rollback();

    std::vector<IndexedFile> Files();
    // A new file row; its id in file.id.
    int AddFile(IndexedFile& file);
    int UpdateFile(const IndexedFile& file);
    // Replaces what the index holds of a file by the records read from it
    // now (none for a file that was not read), within a change begun; their
    // names can be searched from its commit on.
    int ReplaceContents(std::int64_t fileId, const std::vector<CollectionRecord>& records);
    // A scan's changes go between these two, in changes begun and committed
    // (BeginScan before the first). The copies of sounds are counted at its
    // end, and sounds first found in it are only then found alike. A scan
    // that never ended is finished when the index is next opened to be
    // written or scanned.
    int BeginScan();
    // How many new sounds a scan holds in memory, with their features,
    // before it sets them aside.
    void HoldNewSounds(std::size_t most) { mostNewSounds_ = most; }
    // For a scan of many files: the index of records by sound is made again
    // at its end.
    int LeaveOutSoundIndex();
    int EndScan();

    int Search(const RecordQuery& query, std::vector<IndexedRecord>& out);
    // Each record found as it is read, so a search of any size holds one.
    using RecordFunction = std::function<void(IndexedRecord&&)>;
    int Search(const RecordQuery& query, const RecordFunction& found);
    // The records of ids with their bytes, read from their files, in the
    // order given; fails on an id the index does not hold and on a file that
    // changed since it was indexed.
    int Records(const std::vector<std::int64_t>& ids, std::vector<IndexedRecord>& out);
    // Up to limit records of the same kind nearest in sound to the record,
    // nearest first; copies of its sound are 100 %. None yet for a record a
    // scan still running found with a new sound.
    int Similar(std::int64_t recordId, std::size_t limit, std::vector<SimilarRecord>& out);
    int RecordCount(std::int64_t& count);
    // The folders that hold files with records, each once, in byte order.
    int RecordFolders(std::vector<std::string>& out);
    // The user's favourite mark and comment of a record. They belong to its
    // file and its full fingerprint, so they outlast rescans and come back
    // with the same record when the file changes around it.
    int SetNote(std::int64_t recordId, bool favourite, const std::string& comment);
    // The user's categories of a record, kept as its notes are; none to find
    // them from its name again.
    int SetCategories(std::int64_t recordId, std::optional<CategorySet> categories);
    // The categories the word table finds in a name.
    CategorySet FoundCategories(const std::string& name) const {
        return categories_.Categorize(name);
    }
    // The lines of the user's word table that were left out, with why.
    const std::vector<std::string>& CategoryProblems() const { return categories_.Problems(); }

  private:
    int Fail(const std::string& what, bool rebuildHelps = false);
    int OpenFile(const std::string& path, CollectionAccess access);
    int CheckVersion(int current);
    bool LockShared(CollectionAccess access);
    int Configure();
    int Migrate();
    int KeepNotes(const std::vector<KeptNote>& notes);
    int ChangeNote(SqliteStatement& change, std::int64_t recordId);
    int RefreshCategories();
    int WritePendingNames();
    void Touch(std::uint64_t soundPrint);
    int AddNewSounds();
    int SetAsideNewSounds();
    int WriteNewSounds(SqliteStatement& add);
    int FinishKilledScan();
    void CloseScanLock();
    CategorySet Categorize(const std::string& name);
    bool Exec(const char* sql);
    SqliteStatement& Statement(SqliteStatement& slot, const char* sql);

    sqlite3* db_ = nullptr;
    // A shared lock on the index's lock file while it is open; a rebuild
    // takes it exclusively.
    int lockFd_ = -1;
    int scanLockFd_ = -1; // shared while this connection scans
    std::string path_;
    std::string error_;
    std::string reason_; // the why of error_, for a rebuild's own message
    bool rebuildHelps_ = false;
    CategoryTable categories_;
    SqliteStatement insertFile_;
    SqliteStatement updateFile_;
    SqliteStatement deleteRecords_;
    SqliteStatement insertRecord_;
    SqliteStatement addSound_;
    SqliteStatement setAsideSound_;
    SqliteStatement oldRecords_;
    SqliteStatement addName_;
    SqliteStatement removeName_;
    // Names of the change begun, for the trigram index at its commit.
    struct PendingName {
        std::int64_t id = 0;
        std::string name;
        bool removed = false;
    };
    std::vector<PendingName> pendingNames_;
    struct NewSound {
        RecordKind kind = RecordKind::Tone;
        std::vector<std::uint8_t> features;
    };
    std::unordered_map<std::uint64_t, NewSound> newSounds_;
    bool setAside_ = false; // some are in the temporary table
    std::size_t mostNewSounds_ = std::size_t{1} << 18;
    std::vector<std::uint64_t> touched_;
    bool recountAll_ = false;
    std::unordered_map<std::string, CategorySet> categorized_;
};

// Where the index lives: $VARNOCK_DATA_DIR/collection.sqlite, else
// $XDG_DATA_HOME/varnock/collection.sqlite, else
// ~/.local/share/varnock/collection.sqlite.
std::string DefaultCollectionPath();

} // namespace varnock
