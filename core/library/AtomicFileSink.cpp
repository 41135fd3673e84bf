#include "core/library/AtomicFileSink.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/library/TemporaryFiles.h"

namespace varnock {
namespace {

// Every byte or an error: write(2) may take less than it was given.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset, bool positioned) {
    while (size > 0) {
        ssize_t n = positioned ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// The file a chain of symbolic links ends at (the path itself when it is no
// link), so the save replaces that file and the links stay as they are.
bool FinalTarget(std::filesystem::path& path, int& error) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
            return true;
        }
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = ec.value();
            return false;
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    error = ELOOP;
    return false;
}

// The new file gets the old one's mode and, as far as we may give it, its
// owner; without an old file, what a plain create would give.
bool KeepModeAndOwner(int fd, const std::string& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask) == 0;
    }
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFileSink::AtomicFileSink(std::string target) : target_(std::move(target)) {}

AtomicFileSink::~AtomicFileSink() {
    Discard();
}

bool AtomicFileSink::Open() {
    std::filesystem::path target(target_);
    if (!FinalTarget(target, error_)) {
        return false;
    }
    target_ = target.string();
    std::string pattern = TemporaryPattern(target_);
    fd_ = CreateTemporaryFile(pattern);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    temp_ = pattern;
    return true;
}

bool AtomicFileSink::Fail() {
    if (error_ == 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    return false;
}

bool AtomicFileSink::Write(const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0 || error_ != 0) {
        return false;
    }
    if (!WriteAll(fd_, data, size, 0, false)) {
        return Fail();
    }
    position_ += size;
    return true;
}

bool AtomicFileSink::WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0 || error_ != 0 || position + size > position_) {
        return false;
    }
    return WriteAll(fd_, data, size, static_cast<off_t>(position), true) || Fail();
}

bool AtomicFileSink::Commit() {
    if (fd_ < 0 || error_ != 0) {
        return false;
    }
    if (!KeepModeAndOwner(fd_, target_) || ::fsync(fd_) != 0) {
        return Fail();
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail();
        Discard();
        return false;
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        Fail();
        Discard();
        return false;
    }
    ForgetTemporaryFile(temp_);
    RemoveStaleTemporaryFiles(target_, temp_);
    temp_.clear();
    SyncFolder(std::filesystem::path(target_).parent_path());
    return true;
}

void AtomicFileSink::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        ForgetTemporaryFile(temp_);
        temp_.clear();
    }
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) {
        return false;
    }
    return ::access(path.c_str(), W_OK) != 0 || (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace varnock
