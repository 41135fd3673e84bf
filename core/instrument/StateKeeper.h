#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnock {

class Clock;
class VirtualD10Device;

// Keeps the built-in instrument's memory in its state file between runs, so
// that a kill, a lost display or a crash loses no more than the last moments:
// - made at start, it loads the file; one that cannot be read is kept under
//   "<path>.bad-<time>" and the instrument starts from its factory memory;
//   when it cannot even be moved aside, nothing is saved over it this run;
// - a change is saved once the memory has stayed the same for kSettleMs, at
//   the latest kMaxDelayMs after the first unsaved change, so a slider drag
//   is not one file per message; a failed save is tried again after
//   kRetryMs;
// - Flush saves at once (output closed, stop signals, exit).
// What the user must be told waits in TakeNotices: the start when the file
// was set aside, the first failed save after a good one. Poll, Flush and
// TakeNotices belong to one thread.
class StateKeeper {
  public:
    static constexpr std::uint32_t kPollMs = 250;
    static constexpr std::uint32_t kSettleMs = 1000;
    static constexpr std::uint32_t kMaxDelayMs = 5000;
    static constexpr std::uint32_t kRetryMs = 5000;

    StateKeeper(VirtualD10Device& device, std::string path, Clock& clock);
    StateKeeper(const StateKeeper&) = delete;
    StateKeeper& operator=(const StateKeeper&) = delete;

    // Saves a change that has settled; call about every kPollMs from a
    // change on until Settled.
    void Poll();
    // Nothing waits to be saved: until the memory changes, Poll has nothing to do.
    bool Settled() const { return !enabled_ || !pending_; }
    // Saves now when the file does not hold the memory; false when that
    // failed or saving is off for this run.
    bool Flush();
    // The texts for the user since the last call, oldest first.
    std::vector<std::string> TakeNotices();
    // Why the last save failed, said as the end of the run says it (nothing
    // will be tried again); empty when the file holds the memory or no save
    // was made.
    std::string LastFailure() const;

  private:
    using Bytes = std::vector<std::uint8_t>;

    void Load();
    void SetAside(const std::string& why);
    Bytes Encode();
    bool Save(const Bytes& bytes, std::uint32_t now);

    VirtualD10Device& device_;
    const std::string path_;
    Clock& clock_;
    bool enabled_ = true;
    Bytes saved_; // the memory as the file holds it; empty before the first save
    Bytes seen_;  // the memory at the last poll
    bool pending_ = false;
    std::uint32_t firstChange_ = 0;
    std::uint32_t lastChange_ = 0;
    bool failing_ = false;
    int error_ = 0; // errno of the last failed save
    std::uint32_t retryAt_ = 0;
    std::vector<std::string> notices_;
};

} // namespace varnock
