/*
 * Compares the memory, encoded as file bytes, with the bytes last known to match the file, and
 * writes only when they differ. The constructor loads an existing file or moves an unreadable one
 * aside. From then on Poll waits for changes to settle, while Flush skips the wait; both write
 * through Save, which records the outcome they and LastFailure rely on. Texts for the user gather
 * in one list until TakeNotices hands them over.
 */
#include "core/instrument/StateKeeper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <utility>

#include "core/instrument/ReplaceFile.h"
#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualD10Device.h"
#include "core/midi/Clock.h"

namespace varnock {
namespace {

constexpr const char* kUnreadableText = " could not be read as the Virtual D-10's memory (";
constexpr const char* kKeptText = "). It was kept as ";
constexpr const char* kFactoryText = "; the Virtual D-10 starts with its factory memory.";
constexpr const char* kNotMovedText = ") and could not be moved aside (";
constexpr const char* kNotSavedText =
    "). The Virtual D-10 starts with its factory memory and saves nothing over it in this run.";
constexpr const char* kSaveFailedText = "The Virtual D-10's memory could not be saved in ";
constexpr const char* kTriedAgainText = "); saving will be tried again.";
constexpr const char* kChangesLostText = "); the changes since its last save are lost.";

bool Exists(const std::string& path) {
    // lstat looks at the link itself, so a dangling link also counts as a taken name and is not
    // renamed over.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool Absent(const std::string& path) {
    struct stat info {};
    // Only ENOENT means a first start; any other error, such as a folder without access, goes on
    // to the load and is reported.
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// "<path>.bad-<local time>", with a number after it when that is taken.
std::string SetAsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string name = path + ".bad-" + stamp;
    std::string candidate = name;
    for (int n = 2; Exists(candidate); ++n) {
        candidate = name + "-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

StateKeeper::StateKeeper(VirtualD10Device& device, std::string path, Clock& clock)
    : device_(device), path_(std::move(path)), clock_(clock) {
    Load();
}

void StateKeeper::Load() {
    if (Absent(path_)) {
        return;
    }
    std::string why;
    const FileStatus status = device_.With(
        [&](VirtualD10& instrument) { return LoadStateFile(instrument, path_, &why); });
    if (status == FileStatus::Read) {
        // Encoded from memory rather than taken from the file, so a file with another device
        // identifier or message split does not look like a change.
        saved_ = Encode();
    } else {
        SetAside(why);
    }
}

void StateKeeper::SetAside(const std::string& why) {
    const std::string kept = SetAsideName(path_);
    if (std::rename(path_.c_str(), kept.c_str()) == 0) {
        notices_.push_back(path_ + kUnreadableText + why + kKeptText + kept + kFactoryText);
        return;
    }
    // Turns Poll and Flush into no-ops, which protects the file that is still at path_.
    enabled_ = false;
    notices_.push_back(path_ + kUnreadableText + why + kNotMovedText + std::strerror(errno) +
                       kNotSavedText);
}

StateKeeper::Bytes StateKeeper::Encode() {
    return device_.With([](VirtualD10& instrument) { return EncodeState(instrument); });
}

void StateKeeper::Poll() {
    if (!enabled_) {
        return;
    }
    const std::uint32_t now = clock_.Milliseconds();
    Bytes bytes = Encode();
    // A change undone before its save ends here too, with nothing written.
    if (bytes == saved_) {
        pending_ = false;
        return;
    }
    if (!pending_) {
        pending_ = true;
        firstChange_ = now;
        lastChange_ = now;
    } else if (bytes != seen_) {
        // Changes every 300 ms keep moving this time on, so only the limit from firstChange_
        // triggers the save, at 5000 ms.
        lastChange_ = now;
    }
    seen_ = std::move(bytes);
    const bool settled =
        TickReached(now, lastChange_ + kSettleMs) || TickReached(now, firstChange_ + kMaxDelayMs);
    // After a failure both deadlines stay passed; without retryAt_ every poll would try to write
    // again.
    if (settled && (!failing_ || TickReached(now, retryAt_))) {
        Save(seen_, now);
    }
}

bool StateKeeper::Flush() {
    if (!enabled_) {
        return false;
    }
    const Bytes bytes = Encode();
    return bytes == saved_ || Save(bytes, clock_.Milliseconds());
}

bool StateKeeper::Save(const Bytes& bytes, std::uint32_t now) {
    const int error = ReplaceFile(path_, bytes);
    if (error == 0) {
        saved_ = bytes;
        pending_ = false;
        failing_ = false;
        return true;
    }
    // One notice per series of failures; a good save clears failing_ and arms the next.
    if (!failing_) {
        notices_.push_back(kSaveFailedText + path_ + " (" + std::strerror(error) + kTriedAgainText);
    }
    failing_ = true;
    error_ = error;
    retryAt_ = now + kRetryMs;
    return false;
}

std::string StateKeeper::LastFailure() const {
    if (!failing_) {
        return {};
    }
    return kSaveFailedText + path_ + " (" + std::strerror(error_) + kChangesLostText;
}

std::vector<std::string> StateKeeper::TakeNotices() {
    return std::exchange(notices_, {});
}

} // namespace varnock
