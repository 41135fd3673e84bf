#include "core/library/AtomicFileSink.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

// The mode the new file gets: the old file's, or what a plain create would give.
mode_t TargetMode(const std::string& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        return old.st_mode & 07777;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
    const std::filesystem::path target(target_);
    std::filesystem::path temp =
        target.parent_path() / ("." + target.filename().string() + ".XXXXXX");
    std::string pattern = temp.string();
    fd_ = ::mkstemp(pattern.data());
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
    if (::fchmod(fd_, TargetMode(target_)) != 0 || ::fsync(fd_) != 0) {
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
        temp_.clear();
    }
}

} // namespace varnock
