#include "core/library/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace varnock {
namespace {

constexpr int kSlots = 16;
constexpr std::string_view kRandomPart = "XXXXXX";
constexpr std::size_t kPathRoom = 4096;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

enum SlotState : int { kFree, kFilling, kHeld };

// A fixed table: a signal handler may read it at any moment.
struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathRoom];
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot slots[kSlots];

void OnSignal(int signal) {
    RemoveTemporaryFiles();
    // The handler was installed to run once; the signal now does what it
    // would have done.
    ::raise(signal);
}

// A file that finds no room in the table stays if a signal comes.
void Register(const std::string& path) {
    if (path.size() >= kPathRoom) {
        return;
    }
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(kHeld, std::memory_order_release);
            return;
        }
    }
}

bool IsRandomCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A lock is free when no open descriptor holds one: the writer is gone.
bool NobodyWrites(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

std::string TemporaryPattern(const std::string& target) {
    const std::filesystem::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + "." + std::string(kRandomPart)))
        .string();
}

bool IsTemporaryFileName(std::string_view name) {
    const std::size_t random = kRandomPart.size();
    if (name.size() < random + 3 || name.front() != '.' || name[name.size() - random - 1] != '.') {
        return false;
    }
    for (char c : name.substr(name.size() - random)) {
        if (!IsRandomCharacter(c)) {
            return false;
        }
    }
    return true;
}

void RemoveStaleTemporaryFiles(const std::string& target, const std::string& keep) {
    const std::filesystem::path path(target);
    const std::string prefix = "." + path.filename().string() + ".";
    std::error_code error;
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kRandomPart.size() && name.starts_with(prefix) &&
            IsTemporaryFileName(name) && it->path().string() != keep &&
            it->is_regular_file(error) && NobodyWrites(it->path())) {
            std::filesystem::remove(it->path(), error);
        }
    }
}

int CreateTemporaryFile(std::string& pattern) {
    sigset_t blocked;
    sigset_t old;
    sigemptyset(&blocked);
    for (int signal : kSignals) {
        sigaddset(&blocked, signal);
    }
    // A signal between creating and registering would leave the file.
    ::pthread_sigmask(SIG_BLOCK, &blocked, &old);
    const int fd = ::mkstemp(pattern.data());
    const int error = errno;
    if (fd >= 0) {
        Register(pattern);
        // Marks the file as one being written, so another save's clean-up
        // leaves it; the lock goes with the process.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return fd;
}

void ForgetTemporaryFile(const std::string& path) {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kHeld && path == slot.path) {
            slot.state.store(kFree, std::memory_order_release);
            return;
        }
    }
}

void RemoveTemporaryFiles() {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kHeld) {
            ::unlink(slot.path);
        }
    }
}

void RemoveTemporaryFilesOnSignals() {
    for (int signal : kSignals) {
        struct sigaction old {};
        ::sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace varnock
