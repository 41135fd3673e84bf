#include "core/collection/CollectionIndex.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"

namespace varnock {

// A favourite mark and comment, with the file it belongs to by path, as
// file ids do not outlive a rebuild.
struct KeptNote {
    std::string path;
    std::int64_t fullPrint = 0;
    std::int64_t favourite = 0;
    std::string comment;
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
};

// The trigram index finds substrings of three characters or more.
constexpr std::size_t kShortestIndexedText = 3;

constexpr const char* kRecordColumns =
    "SELECT r.id, r.kind, r.name, r.position, f.path, r.address, r.full_print, r.sound_print,"
    " (SELECT count(*) FROM records d WHERE d.sound_print = r.sound_print),"
    " coalesce(n.favourite, 0), coalesce(n.comment, '')";
constexpr const char* kRecordTables =
    " FROM records r JOIN files f ON f.id = r.file_id"
    " LEFT JOIN notes n ON n.file_id = r.file_id AND n.full_print = r.full_print";
constexpr int kBytesColumn = 11;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The text as one phrase of the full-text query language, taken literally.
std::string Phrase(const std::string& text) {
    std::string phrase = "\"";
    for (char c : text) {
        phrase += c;
        if (c == '"') {
            phrase += '"';
        }
    }
    return phrase + "\"";
}

std::string Bytes(std::span<const std::uint8_t> blob) {
    return std::string(blob.begin(), blob.end());
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// All of the notes in the index at path, or false.
bool ReadNotes(const std::string& path, std::vector<KeptNote>& notes) {
    sqlite3* db = nullptr;
    bool read = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (read) {
        SqliteStatement row(db, "SELECT f.path, n.full_print, n.favourite, n.comment"
                                " FROM notes n JOIN files f ON f.id = n.file_id");
        while (row.Valid() && row.Step()) {
            notes.push_back({Bytes(row.Blob(0)), row.Int(1), row.Int(2), row.Text(3)});
        }
        read = row.Valid() && row.Result() == SQLITE_DONE;
    }
    sqlite3_close(db);
    return read;
}

std::int64_t Signed(std::uint64_t value) {
    return std::bit_cast<std::int64_t>(value);
}

std::uint64_t Unsigned(std::int64_t value) {
    return std::bit_cast<std::uint64_t>(value);
}

std::string LockPath(const std::string& path) {
    return path + ".lock";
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
    record.position = row.Text(3);
    record.path = Bytes(row.Blob(4));
    record.address = static_cast<SynthAddress>(row.Int(5));
    record.fullPrint = Unsigned(row.Int(6));
    record.soundPrint = Unsigned(row.Int(7));
    record.copies = static_cast<int>(row.Int(8));
    record.favourite = row.Int(9) != 0;
    record.comment = row.Text(10);
    return record;
}

} // namespace

CollectionIndex::~CollectionIndex() {
    Close();
}

void CollectionIndex::Close() {
    insertFile_ = {};
    updateFile_ = {};
    deleteDataSets_ = {};
    deleteRecords_ = {};
    insertDataSet_ = {};
    insertRecord_ = {};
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
    return OpenFile(path, access);
}

int CollectionIndex::OpenFile(const std::string& path, CollectionAccess access) {
    path_ = path;
    const bool readOnly = access == CollectionAccess::ReadOnly;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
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
    return !std::filesystem::exists(path_, ignored) || ReadNotes(path_, notes);
}

// Each note's file goes in as one not seen yet, so the next scan reads it
// and its records meet their notes again.
int CollectionIndex::KeepNotes(const std::vector<KeptNote>& notes) {
    SqliteStatement file(db_, "INSERT INTO files (path, size, mtime, status, reason, removed)"
                              " VALUES (?1, -1, 0, 0, '', 1) ON CONFLICT (path) DO NOTHING");
    SqliteStatement note(db_, "INSERT INTO notes (file_id, full_print, favourite, comment)"
                              " SELECT id, ?2, ?3, ?4 FROM files WHERE path = ?1");
    if (!file.Valid() || !note.Valid() || Begin() != kCollectionOk) {
        return Fail("the favourites and comments cannot be kept");
    }
    for (const KeptNote& kept : notes) {
        file.BindBlob(1, Bytes(kept.path));
        note.BindBlob(1, Bytes(kept.path)).Bind(2, kept.fullPrint).Bind(3, kept.favourite);
        note.BindText(4, kept.comment);
        if (!file.Run() || !note.Run()) {
            const int result = Fail("the favourites and comments cannot be kept");
            Rollback();
            return result;
        }
    }
    return Commit();
}

bool CollectionIndex::Exec(const char* sql) {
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
    if (!Exec("PRAGMA synchronous=NORMAL") || !Exec("PRAGMA cache_size=-65536")) {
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
    return Exec("BEGIN IMMEDIATE") ? kCollectionOk : Fail("a change cannot begin");
}

int CollectionIndex::Commit() {
    return Exec("COMMIT") ? kCollectionOk : Fail("a change cannot be saved");
}

void CollectionIndex::Rollback() {
    Exec("ROLLBACK");
}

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

int CollectionIndex::AddFile(IndexedFile& file) {
    SqliteStatement& insert =
        Statement(insertFile_, "INSERT INTO files (path, size, mtime, status, reason) "
                               "VALUES (?1, 0, 0, 0, '')");
    insert.BindBlob(1, Bytes(file.path));
    if (!insert.Run()) {
        return Fail("a file cannot be added");
    }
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

int CollectionIndex::ReplaceContents(std::int64_t fileId, const LibraryList& library,
                                     const std::vector<CollectionRecord>& records) {
    SqliteStatement& dropSets =
        Statement(deleteDataSets_, "DELETE FROM data_sets WHERE file_id = ?1");
    SqliteStatement& dropRecords =
        Statement(deleteRecords_, "DELETE FROM records WHERE file_id = ?1");
    if (!dropSets.Bind(1, fileId).Run() || !dropRecords.Bind(1, fileId).Run()) {
        return Fail("a file's records cannot be replaced");
    }
    SqliteStatement& addSet =
        Statement(insertDataSet_, "INSERT INTO data_sets (file_id, ordinal, address, length, kind)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5)");
    for (std::size_t i = 0; i < library.size(); ++i) {
        const LibraryEntry& entry = library[i];
        addSet.Bind(1, fileId).Bind(2, static_cast<std::int64_t>(i)).Bind(3, entry.address);
        addSet.Bind(4, entry.length).Bind(5, DataSetKind(entry.address));
        if (!addSet.Run()) {
            return Fail("a data set cannot be added");
        }
    }
    SqliteStatement& addRecord = Statement(
        insertRecord_, "INSERT INTO records (file_id, data_set, kind, name, lname, position,"
                       " address, full_print, sound_print, bytes)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (const CollectionRecord& record : records) {
        addRecord.Bind(1, fileId).Bind(2, record.dataSet).Bind(3, static_cast<int>(record.kind));
        addRecord.BindText(4, record.name).BindText(5, Lower(record.name));
        addRecord.BindText(6, record.position).Bind(7, record.address);
        addRecord.Bind(8, Signed(record.fullPrint)).Bind(9, Signed(record.soundPrint));
        addRecord.BindBlob(10, record.bytes);
        if (!addRecord.Run()) {
            return Fail("a record cannot be added");
        }
    }
    return kCollectionOk;
}

int CollectionIndex::Search(const RecordQuery& query, std::vector<IndexedRecord>& out) {
    const std::string text = Lower(query.text);
    const bool indexed = text.size() >= kShortestIndexedText;
    std::string folder = query.folder;
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    const std::string sql =
        std::string(kRecordColumns) + kRecordTables +
        (indexed ? " WHERE r.id IN (SELECT rowid FROM record_names WHERE record_names MATCH ?3)"
         : text.empty() ? " WHERE ?1 = ''" // every record, without gathering their ids first
                        : " WHERE r.id IN (SELECT id FROM records INDEXED BY records_name"
                          " WHERE instr(lname, ?1) > 0)") +
        " AND (?2 < 0 OR r.kind = ?2)" +
        // Every path below the folder sorts between "folder/" and "folder0".
        (query.folder.empty() ? ""
                              : " AND r.file_id IN (SELECT id FROM files WHERE path > ?5"
                                " AND path < ?6)") +
        (query.favouritesOnly ? " AND n.favourite = 1" : "") +
        (query.duplicatesOnly ? " AND EXISTS (SELECT 1 FROM records d WHERE"
                                " d.sound_print = r.sound_print AND d.id <> r.id)"
                                " ORDER BY r.sound_print, r.id"
                              : " ORDER BY r.id") +
        " LIMIT ?4";
    SqliteStatement row(db_, sql);
    if (!row.Valid()) {
        return Fail("it cannot be searched");
    }
    row.BindText(1, text).BindText(3, Phrase(text));
    row.Bind(2, query.kind ? static_cast<int>(*query.kind) : -1);
    // SQLite reads a negative limit as none.
    row.Bind(4, query.limit > 0 ? static_cast<std::int64_t>(query.limit) : -1);
    if (!query.folder.empty()) {
        row.BindBlob(5, Bytes(folder + '/')).BindBlob(6, Bytes(folder + '0'));
    }
    while (row.Step()) {
        out.push_back(RecordFromRow(row));
    }
    return row.Result() == SQLITE_DONE ? kCollectionOk : Fail("it cannot be searched");
}

int CollectionIndex::Records(const std::vector<std::int64_t>& ids,
                             std::vector<IndexedRecord>& out) {
    SqliteStatement row(db_, std::string(kRecordColumns) + ", r.bytes" + kRecordTables +
                                 " WHERE r.id = ?1");
    if (!row.Valid()) {
        return Fail("its records cannot be read");
    }
    for (std::int64_t id : ids) {
        row.Bind(1, id);
        if (!row.Step()) {
            error_ = "The collection holds no record " + std::to_string(id) + ".";
            return kCollectionFailed;
        }
        IndexedRecord record = RecordFromRow(row);
        const std::span<const std::uint8_t> bytes = row.Blob(kBytesColumn);
        record.bytes.assign(bytes.begin(), bytes.end());
        out.push_back(std::move(record));
        row.Reset();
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
                             " (SELECT 1 FROM records r WHERE r.file_id = f.id)");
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
    // A record without either mark keeps no row.
    SqliteStatement change(db_,
                           favourite || !comment.empty()
                               ? "INSERT INTO notes (file_id, full_print, favourite, comment)"
                                 " SELECT file_id, full_print, ?2, ?3 FROM records WHERE id = ?1"
                                 " ON CONFLICT (file_id, full_print) DO UPDATE SET"
                                 " favourite = excluded.favourite, comment = excluded.comment"
                               : "DELETE FROM notes WHERE (file_id, full_print) ="
                                 " (SELECT file_id, full_print FROM records WHERE id = ?1)");
    if (!change.Valid()) {
        return Fail("a note cannot be kept");
    }
    // Binding a value the statement does not use does nothing.
    change.Bind(1, recordId).Bind(2, favourite ? 1 : 0).BindText(3, comment);
    if (!change.Run()) {
        return Fail("a note cannot be kept");
    }
    if ((favourite || !comment.empty()) && sqlite3_changes(db_) == 0) {
        error_ = "The collection holds no record " + std::to_string(recordId) + ".";
        return kCollectionFailed;
    }
    return kCollectionOk;
}

std::string DefaultCollectionPath() {
    constexpr const char* kFileName = "collection.sqlite";
    if (const char* dir = std::getenv("VARNOCK_DATA_DIR"); dir && *dir) {
        return (std::filesystem::path(dir) / kFileName).string();
    }
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : ".") / ".local" / "share";
    }
    return (base / "varnock" / kFileName).string();
}

} // namespace varnock
