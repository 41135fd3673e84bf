/*
 * Compares the files on disk with the rows of the index and writes the differences back. Run loads
 * the rows by path, lists the files, marks the rows of vanished files removed, then hands each
 * file to Scan, which reads only those whose size or time differ from the row. These steps share
 * the rows and the running counts through a Scanner made afresh for each scan. Removals and file
 * rows are written between Begin and Commit, and an error there ends the scan with a rollback.
 */
#include "core/collection/CollectionScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "core/collection/CollectionIndex.h"
#include "core/collection/Fingerprint.h"
#include "core/collection/RecordFinder.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/MemoryByteSource.h"
#include "core/library/ReadLibraryFile.h"
#include "core/library/TemporaryFiles.h"

namespace varnock {
namespace {

// Library files are kilobytes; anything this large is not read whole.
constexpr std::int64_t kMaxFileSize = 64 * 1024 * 1024;
// Scanned files are committed in groups: one commit per file would cost a
// disk sync each, one for the whole scan would lose all of it to a kill.
constexpr int kFilesPerCommit = 1000;
// A size no file has: the next scan reads the file again.
constexpr std::int64_t kReadAgain = -1;

// Size and time, the latter in nanoseconds, are what the next scan compares with the row, so they
// must belong to the bytes that were read.
struct FoundFile {
    std::string path;
    std::int64_t size = 0;
    std::int64_t mtime = 0;
};

struct FileContents {
    int status = static_cast<int>(FileStatus::ReadError);
    std::string reason;
    std::optional<std::uint64_t> hash;
    LibraryList library;
    bool settled = true; // false when the next scan must read it again
};

// The scan compares paths as text, so a folder needs one spelling: in /home/u, "music/../lib/"
// becomes "/home/u/lib". Links are not resolved.
std::string FolderPath(const std::string& folder) {
    std::error_code ignored;
    std::string path = std::filesystem::absolute(folder, ignored).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The character after the prefix must be a slash: "/lib2/a.syx" starts with "/lib" but is not
// under it. Only the root ends in a slash itself and needs no such test.
bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

void TakeSizeAndTime(const struct stat& info, FoundFile& file) {
    file.size = info.st_size;
    file.mtime =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Adds the files under the open folder at path, however deep, each looked
// at from its folder rather than by its whole path. False when a listing
// broke off; a folder that may not be read is left out, as it cannot change.
bool Walk(int folderFd, std::string& path, std::vector<FoundFile>& found) {
    DIR* folder = ::fdopendir(folderFd);
    if (!folder) {
        ::close(folderFd);
        return false;
    }
    bool whole = true;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    for (const dirent* entry = ::readdir(folder); entry && whole; entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems give no type. Links are not followed here, so a link to a folder is
        // not walked into and cannot lead in a circle; a link to a file is accepted by the fstatat
        // below, which follows it.
        if (entry->d_type == DT_UNKNOWN &&
            ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            isFolder = S_ISDIR(info.st_mode);
        }
        const std::size_t length = path.size();
        path.append("/").append(name);
        if (isFolder) {
            const int sub = ::openat(::dirfd(folder), entry->d_name,
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                whole = Walk(sub, path, found);
            } else {
                whole = errno == EACCES || errno == EPERM;
            }
        } else if (!IsTemporaryFileName(name) &&
                   ::fstatat(::dirfd(folder), entry->d_name, &info, 0) == 0 &&
                   S_ISREG(info.st_mode)) {
            // What a killed save left is no library of the user's.
            FoundFile& file = found.emplace_back(FoundFile{path});
            TakeSizeAndTime(info, file);
        }
        path.resize(length);
        errno = 0;
    }
    // Checked before closedir, which may change errno.
    whole = whole && errno == 0;
    ::closedir(folder);
    return whole;
}

// The files under the folders that can be listed; the others are moved
// from folders to missing.
std::vector<FoundFile> FindFiles(std::vector<std::string>& folders,
                                 std::vector<std::string>& missing) {
    std::vector<FoundFile> found;
    std::vector<std::string> listed;
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string path = folder == "/" ? std::string() : folder;
        // A walk that broke off has not seen every file: none counts as gone.
        (fd >= 0 && Walk(fd, path, found) ? listed : missing).push_back(folder);
    }
    folders = std::move(listed);
    // MarkRemoved searches this list by halves and so needs it sorted. Overlapping folders such as
    // /lib and /lib/a find a file twice, and sorting brings the two together for unique.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const FoundFile& a, const FoundFile& b) { return a.path == b.path; }),
        found.end());
    return found;
}

bool StatFile(const std::string& path, FoundFile& file) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    TakeSizeAndTime(info, file);
    return true;
}

FileContents Unread(std::string reason, bool settled) {
    FileContents contents;
    contents.reason = std::move(reason);
    contents.settled = settled;
    return contents;
}

// The bytes of the file, if it stayed as found while they were read.
std::optional<std::vector<std::uint8_t>> ReadBytes(const FoundFile& file, int& error) {
    std::FILE* stream = std::fopen(file.path.c_str(), "rb");
    if (!stream) {
        // An error other than 0 means the system refused; no bytes with error 0 means the file
        // changed, which is worth another try.
        error = errno;
        return std::nullopt;
    }
    // One byte more than expected shows growth: for a size of 10 a longer file fills 11, and the
    // count no longer matches.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size) + 1);
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
    error = std::ferror(stream) ? EIO : 0;
    std::fclose(stream);
    // A rewrite of the same length shows only in the time.
    FoundFile after;
    if (error != 0 || read != static_cast<std::size_t>(file.size) || !StatFile(file.path, after) ||
        after.size != file.size || after.mtime != file.mtime) {
        return std::nullopt;
    }
    bytes.pop_back();
    return bytes;
}

FileContents ReadContents(FoundFile& file) {
    if (file.size > kMaxFileSize) {
        // Settled, so the row keeps the true size and the file is left alone until its size or
        // time changes.
        return Unread("larger than 64 MiB, not read", true);
    }
    // A file that changes while it is read is read once more, as it is then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int error = 0;
        std::optional<std::vector<std::uint8_t>> bytes = ReadBytes(file, error);
        if (error != 0) {
            return Unread(std::strerror(error), false);
        }
        if (bytes) {
            FileContents contents;
            contents.hash = Fingerprint(*bytes);
            MemoryByteSource source(*bytes);
            LibraryState state;
            const FileStatus status = ReadLibraryFile(contents.library, state, nullptr, source);
            contents.status = static_cast<int>(status);
            contents.reason = FileStatusText(status);
            return contents;
        }
        // Takes the new size and time into the caller's entry, so the second attempt and the row
        // that Scan writes go by them.
        if (!StatFile(file.path, file)) {
            return Unread("gone while it was read", false);
        }
    }
    return Unread("changed while it was read", false);
}

class Scanner {
  public:
    Scanner(CollectionIndex& index, const ScanProgressFunction& progress)
        : index_(index), progress_(progress) {}

    ScanResult Run(const std::vector<std::string>& folders);

  private:
    // Undoes only what came after the last commit; the counts in result_ are not taken back.
    // Returning false lets callers end with it.
    bool Fail() {
        index_.Rollback();
        result_.result = kCollectionFailed;
        return false;
    }
    bool MarkRemoved(const std::vector<std::string>& folders, const std::vector<FoundFile>& found);
    bool Scan(FoundFile& file);

    CollectionIndex& index_;
    const ScanProgressFunction& progress_;
    // Also holds rows already marked removed, so a file that comes back gets its old row again.
    std::unordered_map<std::string, IndexedFile> known_;
    ScanResult result_;
};

bool Scanner::MarkRemoved(const std::vector<std::string>& folders,
                          const std::vector<FoundFile>& found) {
    for (auto& [path, file] : known_) {
        const std::string& known = path;
        const bool underScan = std::any_of(folders.begin(), folders.end(), [&](const auto& folder) {
            return IsUnder(known, folder);
        });
        const auto present =
            std::lower_bound(found.begin(), found.end(), path,
                             [](const FoundFile& a, const std::string& b) { return a.path < b; });
        if (file.removed || !underScan || (present != found.end() && present->path == path)) {
            continue;
        }
        file.removed = true;
        if (index_.UpdateFile(file) != kCollectionOk ||
            index_.ReplaceContents(file.id, {}) != kCollectionOk) {
            return Fail();
        }
        ++result_.removed;
    }
    return true;
}

bool Scanner::Scan(FoundFile& found) {
    auto known = known_.find(found.path);
    const bool isNew = known == known_.end() || known->second.removed;
    // A row stored with kReadAgain has size -1 and never matches, so its file is read in each scan
    // until it settles.
    if (!isNew && known->second.size == found.size && known->second.mtime == found.mtime) {
        ++(known->second.status == static_cast<int>(FileStatus::Read) ? result_.unchanged
                                                                      : result_.unread);
        return true;
    }
    FileContents contents = ReadContents(found);
    IndexedFile row = known == known_.end() ? IndexedFile{} : known->second;
    // Never true for a file that came back: its records were dropped and must be written again,
    // even for the same bytes.
    const bool sameBytes = !isNew && row.hash && contents.hash && *row.hash == *contents.hash;
    row.path = found.path;
    row.size = contents.settled ? found.size : kReadAgain;
    row.mtime = found.mtime;
    row.hash = contents.hash;
    row.status = contents.status;
    row.reason = contents.reason;
    row.removed = false;
    // An id of 0 marks a row not yet stored; ReplaceContents below relies on AddFile having filled
    // it in.
    const int written = row.id == 0 ? index_.AddFile(row) : index_.UpdateFile(row);
    if (written != kCollectionOk) {
        return Fail();
    }
    // A file merely touched gets its new time in the row and keeps its records. One that could not
    // be read has no hash, so its old records are replaced by those of an empty library.
    if (!sameBytes &&
        index_.ReplaceContents(row.id, FindRecords(contents.library)) != kCollectionOk) {
        return Fail();
    }
    // A file that could not be read is counted as that alone, not as added.
    if (row.status != static_cast<int>(FileStatus::Read)) {
        ++result_.unread;
    } else {
        ++(isNew ? result_.added : sameBytes ? result_.unchanged : result_.changed);
    }
    return true;
}

ScanResult Scanner::Run(const std::vector<std::string>& folderNames) {
    std::vector<std::string> folders;
    folders.reserve(folderNames.size());
    for (const std::string& name : folderNames) {
        folders.push_back(FolderPath(name));
    }
    if (index_.BeginScan() != kCollectionOk) {
        result_.result = kCollectionFailed;
        return result_;
    }
    for (IndexedFile& file : index_.Files()) {
        known_.emplace(file.path, std::move(file));
    }
    // Listed before Begin, so no transaction of this scan is held open while the disk is walked.
    // Folders that could not be listed are taken out of folders here, which keeps MarkRemoved off
    // their rows.
    std::vector<FoundFile> found = FindFiles(folders, result_.missingFolders);
    if (index_.Begin() != kCollectionOk) {
        result_.result = kCollectionFailed;
        return result_;
    }
    // The same test as at the start of Scan; a change to one belongs in the other.
    const auto toRead = std::count_if(found.begin(), found.end(), [&](const FoundFile& file) {
        const auto known = known_.find(file.path);
        return known == known_.end() || known->second.removed || known->second.size != file.size ||
               known->second.mtime != file.mtime;
    });
    // More than an eighth of the files: the index by sound is made again.
    const bool manyFiles = static_cast<std::size_t>(toRead) * 8 >= known_.size();
    // With 800 rows, 100 files to read reach the limit (100 * 8 = 800) and 99 do not; an empty
    // index always does.
    if (manyFiles && index_.LeaveOutSoundIndex() != kCollectionOk) {
        Fail();
        return result_;
    }
    if (!MarkRemoved(folders, found)) {
        return result_;
    }
    int done = 0;
    for (FoundFile& file : found) {
        if (progress_ && !progress_({done, static_cast<int>(found.size()), file.path})) {
            // Leaves the loop rather than the method, so that EndScan and Commit below still keep
            // the files already done.
            result_.result = kCollectionCancelled;
            break;
        }
        if (!Scan(file)) {
            return result_;
        }
        if (++done % kFilesPerCommit == 0 &&
            (index_.Commit() != kCollectionOk || index_.Begin() != kCollectionOk)) {
            Fail();
            return result_;
        }
    }
    if (index_.EndScan() != kCollectionOk || index_.Commit() != kCollectionOk) {
        Fail();
    }
    return result_;
}

} // namespace

ScanResult ScanFolders(CollectionIndex& index, const std::vector<std::string>& folders,
                       const ScanProgressFunction& progress) {
    return Scanner(index, progress).Run(folders);
}

} // namespace varnock
