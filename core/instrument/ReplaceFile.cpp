/*
 * Fills a temporary file in the target's own folder and renames it over the target, since a rename
 * cannot cross file systems. Each step runs after the ones before it have succeeded, and the errno
 * of the first failure is stored before the cleanup can change it.
 */
#include "core/instrument/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace varnock {
namespace {

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller to report.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// lstat, not stat: the mode of whatever a link points at is not ours to copy.
bool KeepMode(int fd, const std::string& path) {
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        return true;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target(path);
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp creates with O_EXCL: a fresh name, never an existing file or link.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return errno;
    }
    // The data must reach the disk before the rename, or a power cut could leave the name on an
    // incomplete file.
    bool ok = WriteAll(fd, bytes) && KeepMode(fd, path) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return error != 0 ? error : EIO;
    }
    // The rename has already happened, so a failure to sync the folder is not reported.
    SyncFolder(target.parent_path());
    return 0;
}

} // namespace varnock
