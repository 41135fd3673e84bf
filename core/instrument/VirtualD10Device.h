#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "core/instrument/VirtualD10.h"

namespace varnock {

// A MIDI cable's pace: 10 bits a byte at 31,250 baud.
constexpr std::chrono::microseconds kMidiByteTime{320};

// What the device's input queue holds at most, in bytes: what a cable
// carries in a sixth of a second for short messages, so that an answer
// after a flood of notes still comes well within a request's time-out, and
// a whole library sent at once, twice over, for everything.
constexpr std::size_t kShortQueueBytes = 512;
constexpr std::size_t kQueueBytes = 64 * 1024;

// Messages dropped since the device was made, because the queue was full.
struct DropCount {
    std::uint64_t shortMessages = 0;
    std::uint64_t exclusive = 0;
};

struct WireTiming {
    bool enabled = false;
    // From the last byte of a message in to the first byte of its answer out.
    std::chrono::microseconds replyLatency{0};
};

// The virtual D-10 on the end of a cable: messages posted from any thread
// are taken in order by the instrument's own thread, and its answers leave
// through the sink on that thread, as a hardware device's would. With wire
// timing a message counts as received once all its bytes could have come
// in, and each answer is handed on once all its bytes could have gone out,
// input and output lines each one byte at a time. Messages that arrive
// faster than it takes them wait in a bounded queue; when it is full, short
// messages are dropped before exclusive ones.
class VirtualD10Device {
  public:
    using Sink = std::function<void(std::span<const std::uint8_t> message)>;
    // incoming true for what the instrument received, false for what it sent.
    using Log = std::function<void(bool incoming, std::span<const std::uint8_t> message)>;
    // The totals so far: on the instrument's thread before it takes the
    // next message after a drop, and in Stop for the last ones.
    using DropLog = std::function<void(const DropCount& dropped)>;

    VirtualD10Device(const VirtualD10Options& options, WireTiming timing, Sink sink, Log log = {},
                     DropLog dropLog = {});
    ~VirtualD10Device();
    VirtualD10Device(const VirtualD10Device&) = delete;
    VirtualD10Device& operator=(const VirtualD10Device&) = delete;

    void Post(std::vector<std::uint8_t> message);
    // Returns once every message posted so far has been answered.
    void WaitIdle();
    // Takes what is still queued at once, without wire time and without
    // answering, and ends the instrument's thread; later posts are ignored.
    // The memory stays there for With.
    void Stop();

    // Runs f on the instrument while no message is being taken (front panel,
    // state file).
    template <typename F> decltype(auto) With(F&& f) {
        std::lock_guard lock(instrumentMutex_);
        return f(instrument_);
    }

    // Messages taken so far, for the front panel's activity light.
    std::uint32_t MessagesTaken() const { return taken_.load(std::memory_order_relaxed); }
    // onTaken runs on the instrument's thread after each message it has
    // taken in, with that message, until RemoveOnTaken with the number this
    // returns; once that has returned, the call is not running and does not
    // come again.
    using OnTaken = std::function<void(std::span<const std::uint8_t> message)>;
    int AddOnTaken(OnTaken onTaken);
    void RemoveOnTaken(int id);

  private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Pending {
        std::vector<std::uint8_t> bytes;
        TimePoint arrived;
    };

    void Run();
    // live false: without wire time and without answers.
    void Take(const Pending& pending, bool live);
    // Makes room for message within the queue's bounds, short messages
    // going first; false when message itself is to be dropped.
    bool Admit(const std::vector<std::uint8_t>& message);
    void Queued(const std::vector<std::uint8_t>& message, bool in);
    // false when the device is going away meanwhile.
    bool SleepUntil(TimePoint when);
    static std::chrono::microseconds WireTime(std::size_t bytes);

    VirtualD10 instrument_;
    std::mutex instrumentMutex_;
    const WireTiming timing_;
    const Sink sink_;
    const Log log_;
    const DropLog dropLog_;
    TimePoint inputFree_{};
    TimePoint outputFree_{};

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Pending> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t shortBytes_ = 0;
    DropCount dropped_;
    std::uint64_t reportedDrops_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::atomic<std::uint32_t> taken_{0};
    std::mutex onTakenMutex_;
    std::vector<std::pair<int, OnTaken>> onTaken_;
    int lastOnTaken_ = 0;
    std::thread thread_; // last: starts once everything above exists
};

} // namespace varnock
