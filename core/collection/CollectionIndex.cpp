#include "core/collection/CollectionIndex.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

#include "core/collection/Likeness.h"
#include "core/collection/RecordFinder.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"

namespace varnock {

// A favourite mark and comment, with the file it belongs to by path, as
// file ids do not outlive a rebuild.
struct KeptNote {
    std::string path;
    std::int64_t fullPrint = 0;
    std::int64_t favourite = 0;
    std::string comment;
    std::optional<std::int64_t> categories;
};

namespace {

// kMigrations[v] brings an index of schema version v to v + 1.
constexpr const char* kMigrations[kCollectionSchemaVersion] = {
    "CREATE TABLE files ("
    "  id INTEGER PRIMARY KEY,"
    "  path BLOB NOT NULL UNIQUE,"
    "  size INTEGER NOT NULL,"
    "  mtime INTEGER NOT NULL,"
    "  hash INTEGER,"
    "  status INTEGER NOT NULL,"
    "  reason TEXT NOT NULL,"
    "  removed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE data_sets ("
    "  id INTEGER PRIMARY KEY,"
    "  file_id INTEGER NOT NULL REFERENCES files(id),"
    "  ordinal INTEGER NOT NULL,"
    "  address INTEGER NOT NULL,"
    "  length INTEGER NOT NULL,"
    "  kind INTEGER NOT NULL);"
    "CREATE INDEX data_sets_file ON data_sets(file_id);"
    "CREATE TABLE records ("
    "  id INTEGER PRIMARY KEY,"
    "  file_id INTEGER NOT NULL REFERENCES files(id),"
    "  data_set INTEGER NOT NULL,"
    "  kind INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  lname TEXT NOT NULL,"
    "  position TEXT NOT NULL,"
    "  address INTEGER NOT NULL,"
    "  full_print INTEGER NOT NULL,"
    "  sound_print INTEGER NOT NULL,"
    "  bytes BLOB NOT NULL);"
    "CREATE INDEX records_file ON records(file_id);"
    "CREATE INDEX records_sound ON records(sound_print);"
    // Names are searched through this index alone, far smaller than the rows.
    "CREATE INDEX records_name ON records(lname, kind);",
    // Version 2: names also in a trigram index, so that a search for three
    // characters or more does not look at every name.
    "CREATE VIRTUAL TABLE record_names USING fts5("
    "  lname, content='records', content_rowid='id', tokenize='trigram');"
    "CREATE TRIGGER records_named AFTER INSERT ON records BEGIN"
    "  INSERT INTO record_names(rowid, lname) VALUES (new.id, new.lname); END;"
    "CREATE TRIGGER records_unnamed AFTER DELETE ON records BEGIN"
    "  INSERT INTO record_names(record_names, rowid, lname) VALUES ('delete', old.id, old.lname);"
    " END;"
    "INSERT INTO record_names(record_names) VALUES ('rebuild');",
    // Version 3: the user's favourites and comments, which a rescan that
    // replaces a file's records must not lose.
    "CREATE TABLE notes ("
    "  file_id INTEGER NOT NULL REFERENCES files(id),"
    "  full_print INTEGER NOT NULL,"
    "  favourite INTEGER NOT NULL,"
    "  comment TEXT NOT NULL,"
    "  PRIMARY KEY (file_id, full_print)) WITHOUT ROWID;",
    // Version 4: a record's id tells its file, so a file's records go by one
    // range and no index of files; its bytes stay in the file, and what it
    // sounds like, how many copies it has and its categories are kept, so
    // that the index stays smaller than the files and a search counts each
    // sound once. The old records go, and the files are read again.
    "DROP TRIGGER records_named; DROP TRIGGER records_unnamed; DROP TABLE record_names;"
    "DROP TABLE records; DROP TABLE data_sets;"
    "CREATE TABLE records ("
    "  id INTEGER PRIMARY KEY,"
    "  kind INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  address INTEGER NOT NULL,"
    "  full_print INTEGER NOT NULL,"
    "  sound_print INTEGER NOT NULL,"
    "  categories INTEGER NOT NULL);"
    "CREATE INDEX records_sound ON records(sound_print);"
    // Only which names hold a trigram, not where: a third of the size, and
    // LIKE checks the names it finds.
    "CREATE VIRTUAL TABLE record_names USING fts5("
    "  name, content='records', content_rowid='id', tokenize='trigram', detail='none');"
    "CREATE TRIGGER records_named AFTER INSERT ON records BEGIN"
    "  INSERT INTO record_names(rowid, name) VALUES (new.id, new.name); END;"
    "CREATE TRIGGER records_unnamed AFTER DELETE ON records BEGIN"
    "  INSERT INTO record_names(record_names, rowid, name) VALUES ('delete', old.id, old.name);"
    " END;"
    "CREATE TABLE sounds ("
    "  sound_print INTEGER PRIMARY KEY,"
    "  kind INTEGER NOT NULL,"
    "  copies INTEGER NOT NULL,"
    "  features BLOB NOT NULL);"
    "CREATE INDEX sounds_kind ON sounds(kind);"
    "ALTER TABLE notes ADD COLUMN categories INTEGER;"
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "UPDATE files SET size = -1, hash = NULL;",
    // Version 5: the name index keeps no sizes of names, the sounds no index
    // by kind (a search for likeness reads them all), and a sound's features
    // take half a byte each; the files are read again for them.
    "DROP INDEX sounds_kind; DELETE FROM sounds;"
    "DROP TRIGGER records_named; DROP TRIGGER records_unnamed; DROP TABLE record_names;"
    "CREATE VIRTUAL TABLE record_names USING fts5(name, content='records', content_rowid='id',"
    "  tokenize='trigram', detail='none', columnsize=0);"
    "CREATE TRIGGER records_named AFTER INSERT ON records BEGIN"
    "  INSERT INTO record_names(rowid, name) VALUES (new.id, new.name); END;"
    "CREATE TRIGGER records_unnamed AFTER DELETE ON records BEGIN"
    "  INSERT INTO record_names(record_names, rowid, name) VALUES ('delete', old.id, old.name);"
    " END;"
    "INSERT INTO record_names(record_names) VALUES ('rebuild');"
    "UPDATE files SET size = -1, hash = NULL;",
    // Version 6: the name index is written by the program, a commit's names
    // at once. Fed by a trigger, it was written out at every statement.
    "DROP TRIGGER records_named; DROP TRIGGER records_unnamed;",
    // Version 7: a record's digest is kept only as far as it tells the
    // record from the others of its file.
    "UPDATE OR REPLACE notes SET full_print = full_print & 2147483647;"
    "UPDATE records"
    " SET full_print = full_print & 2147483647;",
};

// Pages read through a map of the file rather than a read call each, and
// 256 MiB of them kept: a search of millions of records touches most pages.
constexpr const char* kReadPragmas = "PRAGMA cache_size=-262144; PRAGMA mmap_size=1073741824";

// Within its file a record is told from the others by the low bits of its
// digest: four bytes in the index, where the whole digest takes eight.
constexpr std::int64_t kFilePrintMask = 0x7FFFFFFF;

// A record's id is its file's id shifted by this, plus its place in the file.
constexpr int kRecordIdShift = 20;
constexpr std::size_t kMostRecordsPerFile = std::size_t{1} << kRecordIdShift;
constexpr const char* kCategoryDigestKey = "category words";
constexpr const char* kScanUnfinishedKey = "scan unfinished";
// Sounds whose counts changed, held as prints alone.
constexpr std::size_t kMostTouchedSounds = std::size_t{1} << 20;

// The trigram index finds substrings of three characters or more.
constexpr std::size_t kShortestIndexedText = 3;

constexpr const char* kRecordColumns =
    "SELECT r.id, r.kind, r.name, f.path, r.address, r.full_print, r.sound_print,"
    " coalesce(s.copies, 0), coalesce(n.favourite, 0), coalesce(n.comment, ''),"
    " coalesce(n.categories, r.categories), n.categories IS NOT NULL";
constexpr const char* kRecordTables =
    " FROM records r JOIN files f ON f.id = r.id >> 20"
    " LEFT JOIN sounds s ON s.sound_print = r.sound_print"
    " LEFT JOIN notes n ON n.file_id = r.id >> 20 AND n.full_print = r.full_print";

// Changes A to Z only and leaves other bytes alone, so UTF-8 text stays whole. Stored names and
// search text both pass through here, which is what makes a search ignore case; instr itself does
// not.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The trigram index's query for names holding text: trigrams of it, all of
// which such a name has; false for text it cannot look up: shorter than
// three characters, or not plain ASCII, whose characters are not single
// bytes. Asked so, the index answers from its own lists, where LIKE would
// have it read every name it finds again.
bool TrigramQuery(const std::string& text, std::string& query) {
    if (text.size() < kShortestIndexedText ||
        std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
        return false;
    }
    // Trigrams that do not overlap, and the last: a name with all of these
    // nearly always holds the text, and each list read costs.
    const std::size_t last = text.size() - kShortestIndexedText;
    for (std::size_t i = 0; i <= last; i = i == last ? last + 1 : std::min(i + 3, last)) {
        query += i == 0 ? "\"" : " AND \"";
        for (char c : text.substr(i, kShortestIndexedText)) {
            query += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        query += '"';
    }
    return true;
}

std::int64_t FilePrint(std::uint64_t fullPrint) {
    return static_cast<std::int64_t>(fullPrint) & kFilePrintMask;
}

std::int64_t FirstRecordId(std::int64_t fileId) {
    return fileId << kRecordIdShift;
}

std::int64_t LastRecordId(std::int64_t fileId) {
    return FirstRecordId(fileId) + static_cast<std::int64_t>(kMostRecordsPerFile) - 1;
}

// Paths are stored and compared as blobs. SQLite never treats a text value as equal to a blob, so
// a path has to be bound as a blob wherever it is looked up.
std::string Bytes(std::span<const std::uint8_t> blob) {
    return std::string(blob.begin(), blob.end());
}

// The span points into text and holds no copy, so it is valid only while text lives unchanged.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// All of the notes in the index at path, or false. An index from before
// categories has notes without them.
bool ReadNotes(const std::string& path, std::vector<KeptNote>& notes) {
    sqlite3* db = nullptr;
    bool read = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (read) {
        SqliteStatement row(db, "SELECT f.path, n.full_print, n.favourite, n.comment, n.categories"
                                " FROM notes n JOIN files f ON f.id = n.file_id");
        if (!row.Valid()) {
            row = SqliteStatement(db, "SELECT f.path, n.full_print, n.favourite, n.comment, NULL"
                                      " FROM notes n JOIN files f ON f.id = n.file_id");
        }
        while (row.Valid() && row.Step()) {
            notes.push_back({Bytes(row.Blob(0)), row.Int(1), row.Int(2), row.Text(3),
                             row.IsNull(4) ? std::nullopt : std::optional(row.Int(4))});
        }
        read = row.Valid() && row.Result() == SQLITE_DONE;
    }
    sqlite3_close(db);
    return read;
}

// SQLite integers are signed 64-bit, so a print keeps its bits and not its value: one with all
// bits set is stored as -1. Equality survives this, but order does not.
std::int64_t Signed(std::uint64_t value) {
    return std::bit_cast<std::int64_t>(value);
}

std::uint64_t Unsigned(std::int64_t value) {
    return std::bit_cast<std::uint64_t>(value);
}

std::string LockPath(const std::string& path) {
    return path + ".lock";
}

std::string ScanLockPath(const std::string& path) {
    return path + ".scanning";
}

// The database with its journal files, as SQLite names them.
void RemoveDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::remove(path + suffix, ignored);
    }
}

void SyncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

IndexedRecord RecordFromRow(const SqliteStatement& row) {
    IndexedRecord record;
    record.id = row.Int(0);
    record.kind = static_cast<RecordKind>(row.Int(1));
    record.name = row.Text(2);
    record.path = Bytes(row.Blob(3));
    record.address = static_cast<SynthAddress>(row.Int(4));
    record.position = RecordPosition(record.kind, record.address);
    record.fullPrint = Unsigned(row.Int(5));
    record.soundPrint = Unsigned(row.Int(6));
    record.copies = static_cast<int>(row.Int(7));
    record.favourite = row.Int(8) != 0;
    record.comment = row.Text(9);
    record.categories = static_cast<CategorySet>(row.Int(10));
    record.categoriesSet = row.Int(11) != 0;
    return record;
}

// The bytes of the records of one file, read from it now; false when the
// file no longer holds one of them as it was indexed.
bool ReadRecordBytes(const std::string& path, std::vector<IndexedRecord*>& records) {
    LibraryList library;
    LibraryState state;
    if (ReadLibraryFile(library, state, nullptr, path) != FileStatus::Read) {
        return false;
    }
    const std::vector<CollectionRecord> found = FindRecords(library);
    for (IndexedRecord* record : records) {
        const auto same = std::find_if(found.begin(), found.end(), [&](const auto& candidate) {
            return candidate.kind == record->kind && candidate.address == record->address &&
                   FilePrint(candidate.fullPrint) == static_cast<std::int64_t>(record->fullPrint);
        });
        if (same == found.end()) {
            return false;
        }
        record->bytes = same->bytes;
    }
    return true;
}

} // namespace

CollectionIndex::~CollectionIndex() {
    Close();
}

void CollectionIndex::Close() {
    insertFile_ = {};
    updateFile_ = {};
    deleteRecords_ = {};
    insertRecord_ = {};
    addSound_ = {};
    oldRecords_ = {};
    addName_ = {};
    removeName_ = {};
    setAsideSound_ = {};
    pendingNames_.clear();
    newSounds_.clear();
    setAside_ = false;
    touched_.clear();
    recountAll_ = false;
    CloseScanLock();
    sqlite3_close(db_);
    db_ = nullptr;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

int CollectionIndex::Fail(const std::string& what, bool rebuildHelps) {
    const int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    reason_ = what;
    rebuildHelps_ = rebuildHelps;
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        reason_ = "it is damaged";
        rebuildHelps_ = true;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason_ = "another program is using it";
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        reason_ = "it cannot be written";
        break;
    case SQLITE_FULL:
        reason_ = "the disk is full";
        break;
    default:
        break;
    }
    if (db_ && code != SQLITE_OK) {
        reason_ += std::string(" (") + sqlite3_errmsg(db_) + ")";
    }
    error_ = "The collection index " + path_ + " cannot be used: " + reason_ +
             (rebuildHelps_ ? ". Rebuilding it reads the files again." : ".");
    return kCollectionFailed;
}

bool CollectionIndex::LockShared(CollectionAccess access) {
    const bool readOnly = access == CollectionAccess::ReadOnly;
    lockFd_ =
        ::open(LockPath(path_).c_str(), (readOnly ? O_RDONLY : O_RDWR | O_CREAT) | O_CLOEXEC, 0644);
    // Without a lock file (a folder only to read) there is no rebuild to
    // keep out either.
    return lockFd_ < 0 || ::flock(lockFd_, LOCK_SH | LOCK_NB) == 0;
}

int CollectionIndex::Open(const std::string& path, CollectionAccess access) {
    Close();
    path_ = path;
    error_.clear();
    rebuildHelps_ = false;
    const bool readOnly = access == CollectionAccess::ReadOnly;
    std::error_code ignored;
    if (readOnly && !std::filesystem::exists(path, ignored)) {
        error_ =
            "The collection index " + path + " does not exist yet: indexing a folder makes it.";
        return kCollectionFailed;
    }
    if (!readOnly) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    if (!LockShared(access)) {
        error_ = "The collection index " + path +
                 " is being rebuilt by another program; try again when it is done.";
        return kCollectionFailed;
    }
    categories_ = CategoryTable();
    categorized_.clear();
    categories_.AddFile((std::filesystem::path(path).parent_path() / kCategoryTableFile).string());
    const int result = OpenFile(path, access);
    if (result != kCollectionOk || readOnly) {
        return result;
    }
    return FinishKilledScan() == kCollectionOk ? RefreshCategories() : kCollectionFailed;
}

// The categories found from names follow the word table: when its words
// changed since they were found, every record's are found again.
int CollectionIndex::RefreshCategories() {
    const auto digest = Signed(categories_.Digest());
    SqliteStatement stored(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!stored.Valid()) {
        return Fail("its settings cannot be read");
    }
    stored.BindText(1, kCategoryDigestKey);
    if (stored.Step() && stored.Int(0) == digest) {
        return kCollectionOk;
    }
    stored = {};
    SqliteStatement row(db_, "SELECT id, name FROM records");
    SqliteStatement update(db_, "UPDATE records SET categories = ?2 WHERE id = ?1");
    SqliteStatement keep(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    if (!row.Valid() || !update.Valid() || !keep.Valid() || Begin() != kCollectionOk) {
        return Fail("its categories cannot be found again");
    }
    while (row.Step()) {
        update.Bind(1, row.Int(0)).Bind(2, categories_.Categorize(row.Text(1)));
        if (!update.Run()) {
            const int result = Fail("its categories cannot be found again");
            Rollback();
            return result;
        }
    }
    if (!keep.BindText(1, kCategoryDigestKey).Bind(2, digest).Run()) {
        const int result = Fail("its categories cannot be found again");
        Rollback();
        return result;
    }
    return Commit();
}

int CollectionIndex::OpenFile(const std::string& path, CollectionAccess access) {
    path_ = path;
    const bool readOnly = access == CollectionAccess::ReadOnly;
    // One thread uses a connection (a scan opens its own), so no call needs
    // to take its lock: a search makes millions of them.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        return Fail("it does not open");
    }
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        reason_ = "it cannot be written";
        error_ = "The collection index " + path_ + " cannot be used: it cannot be written.";
        return kCollectionFailed;
    }
    if (!readOnly) {
        const int result = Configure();
        return result == kCollectionOk ? Migrate() : result;
    }
    sqlite3_busy_timeout(db_, 2000);
    if (!Exec(kReadPragmas)) {
        return Fail("it cannot be set up");
    }
    SqliteStatement version(db_, "PRAGMA user_version");
    if (!version.Valid() || !version.Step()) {
        return Fail("its version cannot be read");
    }
    const int current = static_cast<int>(version.Int(0));
    if (current < kCollectionSchemaVersion) {
        error_ =
            "The collection index " + path_ +
            " was made by an older version of Varnock: indexing a folder brings it up to date.";
        return kCollectionFailed;
    }
    return CheckVersion(current);
}

int CollectionIndex::CheckVersion(int current) {
    if (current > kCollectionSchemaVersion) {
        rebuildHelps_ = true;
        error_ = "The collection index " + path_ +
                 " was made by a newer version of Varnock. Rebuilding it reads the files again.";
        return kCollectionFailed;
    }
    return kCollectionOk;
}

int CollectionIndex::Rebuild() {
    Close();
    error_.clear();
    rebuildHelps_ = false;
    const int lock = ::open(LockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        error_ = "The collection index " + path_ +
                 " is in use by another program (the Collection window or another varnock-lib);"
                 " it is rebuilt once that has closed it.";
        return kCollectionFailed;
    }
    std::vector<KeptNote> notes;
    if (!ReadNotes(path_, notes)) {
        notes.clear();
    }
    const std::string fresh = path_ + ".rebuild";
    RemoveDatabase(fresh);
    CollectionIndex built;
    int result = built.OpenFile(fresh, CollectionAccess::ReadWrite);
    if (result == kCollectionOk) {
        result = built.KeepNotes(notes);
    }
    std::string reason = built.reason_;
    built.Close();
    std::error_code error;
    // The new index is whole only once closing it folded its journal in.
    if (result == kCollectionOk && std::filesystem::exists(fresh + "-wal", error)) {
        result = kCollectionFailed;
        reason = "its journal cannot be folded in";
    }
    if (result == kCollectionOk) {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::filesystem::remove(path_ + suffix, error);
        }
        if (std::rename(fresh.c_str(), path_.c_str()) != 0) {
            result = kCollectionFailed;
            reason = std::strerror(errno);
        }
    }
    if (lock >= 0) {
        ::close(lock);
    }
    if (result != kCollectionOk) {
        RemoveDatabase(fresh);
        error_ = "The collection index " + path_ +
                 " is kept as it was: a new one cannot be made beside it: " + reason + ".";
        return kCollectionFailed;
    }
    SyncFolderOf(path_);
    return Open(path_);
}

bool CollectionIndex::NotesReadable() const {
    std::vector<KeptNote> notes;
    std::error_code ignored;
    // A missing index counts as readable, since there are no notes to lose.
    return !std::filesystem::exists(path_, ignored) || ReadNotes(path_, notes);
}

// Each note's file goes in as one not seen yet, so the next scan reads it
// and its records meet their notes again.
int CollectionIndex::KeepNotes(const std::vector<KeptNote>& notes) {
    SqliteStatement file(db_, "INSERT INTO files (path, size, mtime, status, reason, removed)"
                              " VALUES (?1, -1, 0, 0, '', 1) ON CONFLICT (path) DO NOTHING");
    SqliteStatement note(db_,
                         "INSERT INTO notes (file_id, full_print, favourite, comment, categories)"
                         " SELECT id, ?2, ?3, ?4, ?5 FROM files WHERE path = ?1"
                         " ON CONFLICT (file_id, full_print) DO NOTHING");
    if (!file.Valid() || !note.Valid() || Begin() != kCollectionOk) {
        return Fail("the favourites and comments cannot be kept");
    }
    for (const KeptNote& kept : notes) {
        file.BindBlob(1, Bytes(kept.path));
        note.BindBlob(1, Bytes(kept.path)).Bind(2, kept.fullPrint & kFilePrintMask);
        note.Bind(3, kept.favourite);
        note.BindText(4, kept.comment);
        if (kept.categories) {
            note.Bind(5, *kept.categories);
        }
        if (!file.Run() || !note.Run()) {
            const int result = Fail("the favourites and comments cannot be kept");
            Rollback();
            return result;
        }
    }
    return Commit();
}

bool CollectionIndex::Exec(const char* sql) {
    // Takes a script of several statements and stops at the first that fails. The error stays on
    // the connection for Fail to read.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int CollectionIndex::Configure() {
    sqlite3_busy_timeout(db_, 2000);
    // The write-ahead log keeps the index whole if the program is killed
    // mid-scan and lets the window read while a scan writes.
    SqliteStatement wal(db_, "PRAGMA journal_mode=WAL");
    if (!wal.Valid() || !wal.Step() || wal.Text(0) != "wal") {
        return Fail("its journal cannot be set up");
    }
    if (!Exec("PRAGMA synchronous=NORMAL") || !Exec(kReadPragmas)) {
        return Fail("it cannot be set up");
    }
    return kCollectionOk;
}

int CollectionIndex::Migrate() {
    SqliteStatement version(db_, "PRAGMA user_version");
    if (!version.Valid() || !version.Step()) {
        return Fail("its version cannot be read");
    }
    int current = static_cast<int>(version.Int(0));
    version = {};
    if (CheckVersion(current) != kCollectionOk) {
        return kCollectionFailed;
    }
    for (; current < kCollectionSchemaVersion; ++current) {
        const std::string step = std::string("BEGIN IMMEDIATE;") + kMigrations[current] +
                                 "PRAGMA user_version=" + std::to_string(current + 1) + ";COMMIT;";
        if (!Exec(step.c_str())) {
            const int result = Fail("it cannot be brought up to date");
            Exec("ROLLBACK");
            return result;
        }
    }
    return kCollectionOk;
}

int CollectionIndex::Begin() {
    // IMMEDIATE takes the write lock at once, so a rival writer is met here and not halfway
    // through a change.
    return Exec("BEGIN IMMEDIATE") ? kCollectionOk : Fail("a change cannot begin");
}

int CollectionIndex::Commit() {
    if (WritePendingNames() != kCollectionOk) {
        return kCollectionFailed;
    }
    return Exec("COMMIT") ? kCollectionOk : Fail("a change cannot be saved");
}

void CollectionIndex::Rollback() {
    pendingNames_.clear();
    newSounds_.clear();
    setAside_ = false;
    touched_.clear();
    recountAll_ = false;
    Exec("ROLLBACK");
}

// Prepares on first use and then returns the same statement, ignoring sql. A slot must therefore
// be given the same text on each call.
SqliteStatement& CollectionIndex::Statement(SqliteStatement& slot, const char* sql) {
    if (!slot.Valid()) {
        slot = SqliteStatement(db_, sql);
    }
    return slot;
}

std::vector<IndexedFile> CollectionIndex::Files() {
    std::vector<IndexedFile> files;
    SqliteStatement row(db_,
                        "SELECT id, path, size, mtime, hash, status, reason, removed FROM files");
    while (row.Valid() && row.Step()) {
        IndexedFile file;
        file.id = row.Int(0);
        file.path = Bytes(row.Blob(1));
        file.size = row.Int(2);
        file.mtime = row.Int(3);
        // A null hash leaves the field unset, which differs from a hash of 0.
        if (!row.IsNull(4)) {
            file.hash = Unsigned(row.Int(4));
        }
        file.status = static_cast<int>(row.Int(5));
        file.reason = row.Text(6);
        file.removed = row.Int(7) != 0;
        files.push_back(std::move(file));
    }
    return files;
}

// Inserts a row of placeholders to get an id, then lets UpdateFile write the real values. Paths
// are unique, so adding a path the index already holds fails.
int CollectionIndex::AddFile(IndexedFile& file) {
    SqliteStatement& insert =
        Statement(insertFile_, "INSERT INTO files (path, size, mtime, status, reason) "
                               "VALUES (?1, 0, 0, 0, '')");
    insert.BindBlob(1, Bytes(file.path));
    if (!insert.Run()) {
        return Fail("a file cannot be added");
    }
    // Has to be read before another insert on this connection changes it.
    file.id = sqlite3_last_insert_rowid(db_);
    return UpdateFile(file);
}

int CollectionIndex::UpdateFile(const IndexedFile& file) {
    SqliteStatement& update =
        Statement(updateFile_, "UPDATE files SET size = ?2, mtime = ?3, hash = ?4, status = ?5,"
                               " reason = ?6, removed = ?7 WHERE id = ?1");
    update.Bind(1, file.id).Bind(2, file.size).Bind(3, file.mtime);
    if (file.hash) {
        update.Bind(4, Signed(*file.hash));
    }
    update.Bind(5, file.status).BindText(6, file.reason).Bind(7, file.removed ? 1 : 0);
    return update.Run() ? kCollectionOk : Fail("a file cannot be updated");
}

int CollectionIndex::ReplaceContents(std::int64_t fileId,
                                     const std::vector<CollectionRecord>& records) {
    const std::int64_t first = FirstRecordId(fileId);
    const std::int64_t last = LastRecordId(fileId);
    SqliteStatement& old = Statement(
        oldRecords_, "SELECT id, name, sound_print FROM records WHERE id BETWEEN ?1 AND ?2");
    const std::size_t before = pendingNames_.size();
    old.Bind(1, first).Bind(2, last);
    while (old.Step()) {
        pendingNames_.push_back({old.Int(0), old.Text(1), true});
        Touch(Unsigned(old.Int(2)));
    }
    const bool oldRead = old.Result() == SQLITE_DONE;
    old.Reset();
    if (!oldRead) {
        return Fail("a file's records cannot be replaced");
    }
    // A file seen for the first time has nothing to take back.
    SqliteStatement& drop =
        Statement(deleteRecords_, "DELETE FROM records WHERE id BETWEEN ?1 AND ?2");
    if (pendingNames_.size() > before && !drop.Bind(1, first).Bind(2, last).Run()) {
        return Fail("a file's records cannot be replaced");
    }
    SqliteStatement& addRecord = Statement(
        insertRecord_, "INSERT INTO records (id, kind, name, address, full_print, sound_print,"
                       " categories) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const std::size_t kept = std::min(records.size(), kMostRecordsPerFile);
    for (std::size_t i = 0; i < kept; ++i) {
        const CollectionRecord& record = records[i];
        const std::int64_t id = first + static_cast<std::int64_t>(i);
        addRecord.Bind(1, id).Bind(2, static_cast<int>(record.kind)).BindText(3, record.name);
        addRecord.Bind(4, record.address).Bind(5, FilePrint(record.fullPrint));
        addRecord.Bind(6, Signed(record.soundPrint)).Bind(7, Categorize(record.name));
        if (!addRecord.Run()) {
            return Fail("a record cannot be added");
        }
        pendingNames_.push_back({id, record.name, false});
        Touch(record.soundPrint);
        if (const auto [at, added] = newSounds_.try_emplace(record.soundPrint); added) {
            at->second = {record.kind, SoundFeatures(record.kind, record.bytes)};
        }
    }
    return newSounds_.size() < mostNewSounds_ ? kCollectionOk : SetAsideNewSounds();
}

int CollectionIndex::BeginScan() {
    if (FinishKilledScan() != kCollectionOk) {
        return kCollectionFailed;
    }
    // Held while the scan runs, so that no other program takes it for one
    // that was killed.
    if (scanLockFd_ < 0) {
        scanLockFd_ = ::open(ScanLockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (scanLockFd_ >= 0) {
            ::flock(scanLockFd_, LOCK_SH);
        }
    }
    SqliteStatement mark(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, 1)");
    return mark.Valid() && mark.BindText(1, kScanUnfinishedKey).Run() ? kCollectionOk
                                                                      : Fail("a scan cannot begin");
}

// Kept up to date one record at a time, an index in the order of the sounds
// costs a write of most of its pages at every commit.
int CollectionIndex::LeaveOutSoundIndex() {
    return Exec("DROP INDEX IF EXISTS records_sound") ? kCollectionOk : Fail("a scan cannot begin");
}

int CollectionIndex::EndScan() {
    if (AddNewSounds() != kCollectionOk) {
        return kCollectionFailed;
    }
    if (!Exec("CREATE INDEX IF NOT EXISTS records_sound ON records(sound_print)")) {
        return Fail("its sounds cannot be counted");
    }
    constexpr const char* kRecount = "UPDATE sounds SET copies = (SELECT count(*) FROM records"
                                     " r WHERE r.sound_print = sounds.sound_print)";
    if (recountAll_) {
        if (!Exec(kRecount)) {
            return Fail("its sounds cannot be counted");
        }
    } else {
        std::sort(touched_.begin(), touched_.end());
        touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
        SqliteStatement recount(db_, std::string(kRecount) + " WHERE sound_print = ?1");
        SqliteStatement prune(db_, "DELETE FROM sounds WHERE sound_print = ?1 AND copies <= 0");
        for (std::uint64_t print : touched_) {
            if (!recount.Valid() || !prune.Valid() || !recount.Bind(1, Signed(print)).Run() ||
                !prune.Bind(1, Signed(print)).Run()) {
                return Fail("its sounds cannot be counted");
            }
        }
    }
    const bool pruneAll = recountAll_;
    touched_.clear();
    recountAll_ = false;
    SqliteStatement unmark(db_, "DELETE FROM settings WHERE key = ?1");
    if ((pruneAll && !Exec("DELETE FROM sounds WHERE copies <= 0")) || !unmark.Valid() ||
        !unmark.BindText(1, kScanUnfinishedKey).Run()) {
        return Fail("its sounds cannot be counted");
    }
    CloseScanLock();
    return kCollectionOk;
}

void CollectionIndex::CloseScanLock() {
    if (scanLockFd_ >= 0) {
        ::close(scanLockFd_);
        scanLockFd_ = -1;
    }
}

// A sound's count changes with the records of it a scan adds or removes;
// when more have changed than are worth remembering, all are counted again.
void CollectionIndex::Touch(std::uint64_t soundPrint) {
    if (recountAll_) {
        return;
    }
    if (touched_.size() >= kMostTouchedSounds) {
        touched_.clear();
        touched_.shrink_to_fit();
        recountAll_ = true;
        return;
    }
    touched_.push_back(soundPrint);
}

// New sounds wait and go in by print in one run, which writes each page of
// the table once rather than once a commit. More than memory holds wait in
// a table of the connection's own temporary database, which is not kept:
// a scan killed with sounds in it is finished as any that was killed.
int CollectionIndex::AddNewSounds() {
    if (setAside_ && SetAsideNewSounds() != kCollectionOk) {
        return kCollectionFailed;
    }
    if (setAside_) {
        setAside_ = false;
        return Exec("INSERT INTO sounds (sound_print, kind, copies, features) SELECT sound_print,"
                    " kind, 0, features FROM temp.new_sounds WHERE true"
                    " ON CONFLICT (sound_print) DO NOTHING;"
                    "DELETE FROM temp.new_sounds")
                   ? kCollectionOk
                   : Fail("a record's sound cannot be counted");
    }
    return WriteNewSounds(
        Statement(addSound_, "INSERT INTO sounds (sound_print, kind, copies, features)"
                             " VALUES (?1, ?2, 0, ?3) ON CONFLICT (sound_print) DO NOTHING"));
}

int CollectionIndex::SetAsideNewSounds() {
    if (!Exec("CREATE TEMP TABLE IF NOT EXISTS new_sounds (sound_print INTEGER PRIMARY KEY,"
              " kind INTEGER NOT NULL, features BLOB NOT NULL)")) {
        return Fail("a record's sound cannot be counted");
    }
    setAside_ = true;
    return WriteNewSounds(Statement(
        setAsideSound_, "INSERT OR IGNORE INTO temp.new_sounds (sound_print, kind, features)"
                        " VALUES (?1, ?2, ?3)"));
}

int CollectionIndex::WriteNewSounds(SqliteStatement& add) {
    std::vector<std::uint64_t> prints;
    prints.reserve(newSounds_.size());
    for (const auto& [print, sound] : newSounds_) {
        prints.push_back(print);
    }
    std::sort(prints.begin(), prints.end(),
              [](std::uint64_t a, std::uint64_t b) { return Signed(a) < Signed(b); });
    for (std::uint64_t print : prints) {
        const NewSound& sound = newSounds_[print];
        add.Bind(1, Signed(print)).Bind(2, static_cast<int>(sound.kind));
        if (!add.BindBlob(3, sound.features).Run()) {
            return Fail("a record's sound cannot be counted");
        }
    }
    newSounds_.clear();
    return kCollectionOk;
}

// A scan that was killed left the sounds it found uncounted and some not
// added at all. The files of those are taken as not seen yet, so the next
// scan adds them again, and every sound is counted again.
int CollectionIndex::FinishKilledScan() {
    SqliteStatement mark(db_, "SELECT 1 FROM settings WHERE key = ?1");
    if (!mark.Valid()) {
        return Fail("its settings cannot be read");
    }
    if (!mark.BindText(1, kScanUnfinishedKey).Step()) {
        return kCollectionOk;
    }
    mark = {};
    CloseScanLock(); // of a scan of ours that failed
    const int lock = ::open(ScanLockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock); // still running
        return kCollectionOk;
    }
    scanLockFd_ = lock;
    SqliteStatement lost(db_, "SELECT DISTINCT r.id >> 20 FROM records r LEFT JOIN sounds s"
                              " ON s.sound_print = r.sound_print WHERE s.sound_print IS NULL");
    SqliteStatement unseen(db_, "UPDATE files SET size = -1, removed = 1 WHERE id = ?1");
    std::vector<std::int64_t> files;
    while (lost.Valid() && lost.Step()) {
        files.push_back(lost.Int(0));
    }
    bool finished =
        lost.Valid() && lost.Result() == SQLITE_DONE && unseen.Valid() && Begin() == kCollectionOk;
    recountAll_ = true;
    for (std::size_t i = 0; finished && i < files.size(); ++i) {
        finished = ReplaceContents(files[i], {}) == kCollectionOk && unseen.Bind(1, files[i]).Run();
    }
    if (!finished || EndScan() != kCollectionOk) {
        const int result = Fail("an unfinished scan cannot be finished");
        Rollback();
        CloseScanLock();
        return result;
    }
    return Commit();
}

// Names go into the trigram index only here, just before a commit: a
// statement that writes to it while it takes part in the change makes it
// write out all it holds, a slow new piece of the index each time.
int CollectionIndex::WritePendingNames() {
    SqliteStatement& add =
        Statement(addName_, "INSERT INTO record_names (rowid, name) VALUES (?1, ?2)");
    SqliteStatement& remove =
        Statement(removeName_,
                  "INSERT INTO record_names (record_names, rowid, name) VALUES ('delete', ?1, ?2)");
    for (const PendingName& pending : pendingNames_) {
        SqliteStatement& write = pending.removed ? remove : add;
        if (!write.Bind(1, pending.id).BindText(2, pending.name).Run()) {
            return Fail("the names cannot be indexed");
        }
    }
    pendingNames_.clear();
    return kCollectionOk;
}

// Names repeat across a collection; each is split into words only once.
CategorySet CollectionIndex::Categorize(const std::string& name) {
    constexpr std::size_t kMostRemembered = 1 << 16;
    if (categorized_.size() >= kMostRemembered) {
        categorized_.clear();
    }
    const auto [at, added] = categorized_.try_emplace(name, 0);
    if (added) {
        at->second = categories_.Categorize(name);
    }
    return at->second;
}

int CollectionIndex::Search(const RecordQuery& query, std::vector<IndexedRecord>& out) {
    return Search(query, [&out](IndexedRecord&& record) { out.push_back(std::move(record)); });
}

int CollectionIndex::Search(const RecordQuery& query, const RecordFunction& found) {
    const std::string text = Lower(query.text);
    std::string trigrams;
    const bool indexed = TrigramQuery(text, trigrams);
    std::string folder = query.folder;
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    // A folder's records are found through its files, each file's records
    // one range of ids; every path below the folder sorts between
    // "folder/" and "folder0".
    const std::string tables =
        query.folder.empty()
            ? std::string(kRecordTables)
            : " FROM files f CROSS JOIN records r ON r.id BETWEEN f.id << 20 AND"
              " (f.id << 20) + 1048575"
              " LEFT JOIN sounds s ON s.sound_print = r.sound_print"
              " LEFT JOIN notes n ON n.file_id = f.id AND n.full_print = r.full_print"
              " WHERE f.path > ?5 AND f.path < ?6 AND";
    const std::string sql =
        std::string(kRecordColumns) + tables + (query.folder.empty() ? " WHERE" : "") +
        (indexed        ? " r.id IN (SELECT rowid FROM record_names WHERE record_names MATCH ?3)"
                          " AND instr(lower(r.name), ?1) > 0"
         : text.empty() ? " ?1 = ''"
                        : " instr(lower(r.name), ?1) > 0") +
        " AND (?2 < 0 OR r.kind = ?2)" + (query.favouritesOnly ? " AND n.favourite = 1" : "") +
        (query.categories != 0 ? " AND (coalesce(n.categories, r.categories) & ?7) <> 0" : "") +
        (query.duplicatesOnly
             ? " AND r.sound_print IN (SELECT sound_print FROM sounds WHERE copies > 1)"
               " ORDER BY r.sound_print, r.id"
             : " ORDER BY r.id") +
        " LIMIT ?4 OFFSET ?8";
    SqliteStatement row(db_, sql);
    if (!row.Valid()) {
        return Fail("it cannot be searched");
    }
    row.BindText(1, text).BindText(3, trigrams);
    row.Bind(2, query.kind ? static_cast<int>(*query.kind) : -1);
    // SQLite reads a negative limit as none.
    row.Bind(4, query.limit > 0 ? static_cast<std::int64_t>(query.limit) : -1);
    if (!query.folder.empty()) {
        row.BindBlob(5, Bytes(folder + '/')).BindBlob(6, Bytes(folder + '0'));
    }
    row.Bind(7, query.categories).Bind(8, static_cast<std::int64_t>(query.offset));
    while (row.Step()) {
        found(RecordFromRow(row));
    }
    return row.Result() == SQLITE_DONE ? kCollectionOk : Fail("it cannot be searched");
}

int CollectionIndex::Records(const std::vector<std::int64_t>& ids,
                             std::vector<IndexedRecord>& out) {
    SqliteStatement row(db_, std::string(kRecordColumns) + kRecordTables + " WHERE r.id = ?1");
    if (!row.Valid()) {
        return Fail("its records cannot be read");
    }
    std::vector<IndexedRecord> records;
    for (std::int64_t id : ids) {
        row.Bind(1, id);
        if (!row.Step()) {
            error_ = "The collection holds no record " + std::to_string(id) + ".";
            return kCollectionFailed;
        }
        records.push_back(RecordFromRow(row));
        row.Reset();
    }
    // The bytes stay in the files: each file is read once for all of its records.
    std::map<std::string, std::vector<IndexedRecord*>> byFile;
    for (IndexedRecord& record : records) {
        byFile[record.path].push_back(&record);
    }
    for (auto& [path, inFile] : byFile) {
        if (!ReadRecordBytes(path, inFile)) {
            error_ = "The file " + path +
                     " no longer holds the records indexed from it: index its folder again.";
            return kCollectionFailed;
        }
    }
    out.insert(out.end(), std::make_move_iterator(records.begin()),
               std::make_move_iterator(records.end()));
    return kCollectionOk;
}

int CollectionIndex::Similar(std::int64_t recordId, std::size_t limit,
                             std::vector<SimilarRecord>& out) {
    SqliteStatement self(db_, "SELECT r.kind, r.sound_print, s.features FROM records r LEFT"
                              " JOIN sounds s ON s.sound_print = r.sound_print WHERE r.id = ?1");
    if (!self.Valid()) {
        return Fail("its sounds cannot be read");
    }
    if (!self.Bind(1, recordId).Step()) {
        error_ = "The collection holds no record " + std::to_string(recordId) + ".";
        return kCollectionFailed;
    }
    // A sound first found by a scan still running is compared from its end.
    if (self.IsNull(2)) {
        return kCollectionOk;
    }
    const auto kind = static_cast<RecordKind>(self.Int(0));
    SqliteStatement sound(
        db_, "SELECT sound_print, features FROM sounds WHERE kind = ?1 AND copies > 0");
    if (!sound.Valid()) {
        return Fail("its sounds cannot be read");
    }
    std::vector<std::pair<double, std::int64_t>> ranked;
    const LikenessTo likeness(kind, self.Blob(2));
    sound.Bind(1, static_cast<int>(kind));
    while (sound.Step()) {
        ranked.emplace_back(likeness(sound.Blob(1)), sound.Int(0));
    }
    if (sound.Result() != SQLITE_DONE) {
        return Fail("its sounds cannot be read");
    }
    // Every sound has a record; more sounds than records asked are never needed.
    const std::size_t wanted = std::min(ranked.size(), limit + 1);
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(wanted),
                      ranked.end(), [](const auto& a, const auto& b) {
                          return a.first > b.first || (a.first == b.first && a.second < b.second);
                      });
    SqliteStatement copies(db_, std::string(kRecordColumns) + kRecordTables +
                                    " WHERE r.sound_print = ?1 AND r.id <> ?2 ORDER BY r.id"
                                    " LIMIT ?3");
    if (!copies.Valid()) {
        return Fail("its records cannot be read");
    }
    for (std::size_t i = 0; i < wanted && out.size() < limit; ++i) {
        copies.Bind(1, ranked[i].second).Bind(2, recordId);
        copies.Bind(3, static_cast<std::int64_t>(limit - out.size()));
        while (copies.Step()) {
            out.push_back({RecordFromRow(copies), ranked[i].first});
        }
        copies.Reset();
    }
    return kCollectionOk;
}

int CollectionIndex::RecordCount(std::int64_t& count) {
    SqliteStatement row(db_, "SELECT count(*) FROM records");
    if (!row.Valid() || !row.Step()) {
        return Fail("its records cannot be counted");
    }
    count = row.Int(0);
    return kCollectionOk;
}

int CollectionIndex::RecordFolders(std::vector<std::string>& out) {
    SqliteStatement row(db_, "SELECT path FROM files f WHERE removed = 0 AND EXISTS"
                             " (SELECT 1 FROM records r WHERE r.id BETWEEN f.id << 20"
                             " AND (f.id << 20) + 1048575)");
    if (!row.Valid()) {
        return Fail("its folders cannot be read");
    }
    std::vector<std::string> folders;
    while (row.Step()) {
        std::string path = Bytes(row.Blob(0));
        path.resize(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
        folders.push_back(path.empty() ? "/" : std::move(path));
    }
    if (row.Result() != SQLITE_DONE) {
        return Fail("its folders cannot be read");
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    out = std::move(folders);
    return kCollectionOk;
}

int CollectionIndex::SetNote(std::int64_t recordId, bool favourite, const std::string& comment) {
    SqliteStatement change(db_, "INSERT INTO notes (file_id, full_print, favourite, comment)"
                                " SELECT id >> 20, full_print, ?2, ?3 FROM records WHERE id = ?1"
                                " ON CONFLICT (file_id, full_print) DO UPDATE SET"
                                " favourite = excluded.favourite, comment = excluded.comment");
    if (!change.Valid()) {
        return Fail("a note cannot be kept");
    }
    change.Bind(1, recordId).Bind(2, favourite ? 1 : 0).BindText(3, comment);
    return ChangeNote(change, recordId);
}

int CollectionIndex::SetCategories(std::int64_t recordId, std::optional<CategorySet> categories) {
    SqliteStatement change(
        db_, "INSERT INTO notes (file_id, full_print, favourite, comment, categories)"
             " SELECT id >> 20, full_print, 0, '', ?2 FROM records WHERE id = ?1"
             " ON CONFLICT (file_id, full_print) DO UPDATE SET categories = excluded.categories");
    if (!change.Valid()) {
        return Fail("a note cannot be kept");
    }
    change.Bind(1, recordId);
    // Unbound, the categories are NULL: found from the name again.
    if (categories) {
        change.Bind(2, *categories);
    }
    return ChangeNote(change, recordId);
}

int CollectionIndex::ChangeNote(SqliteStatement& change, std::int64_t recordId) {
    if (!change.Run()) {
        return Fail("a note cannot be kept");
    }
    if (sqlite3_changes(db_) == 0) {
        error_ = "The collection holds no record " + std::to_string(recordId) + ".";
        return kCollectionFailed;
    }
    // A record without any mark keeps no row.
    SqliteStatement prune(db_, "DELETE FROM notes WHERE favourite = 0 AND comment = ''"
                               " AND categories IS NULL AND (file_id, full_print) ="
                               " (SELECT id >> 20, full_print FROM records WHERE id = ?1)");
    if (!prune.Valid() || !prune.Bind(1, recordId).Run()) {
        return Fail("a note cannot be kept");
    }
    return kCollectionOk;
}

std::string DefaultCollectionPath() {
    constexpr const char* kFileName = "collection.sqlite";
    // This folder is used as it stands, without a varnock folder below it. An empty variable
    // counts as unset.
    if (const char* dir = std::getenv("VARNOCK_DATA_DIR"); dir && *dir) {
        return (std::filesystem::path(dir) / kFileName).string();
    }
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask for an absolute path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME at /home/u the result is /home/u/.local/share/varnock/collection.sqlite;
        // without HOME it starts at the working directory.
        base = std::filesystem::path(home ? home : ".") / ".local" / "share";
    }
    return (base / "varnock" / kFileName).string();
}

} // namespace varnock
