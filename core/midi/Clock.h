#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace varnock {

// The millisecond tick count and the breather of every poll loop.
class Clock {
  public:
    virtual ~Clock() = default;
    // Wraps at 2^32; compare with TickReached.
    virtual std::uint32_t Milliseconds() = 0;
    // For what must not be rounded to the millisecond; only differences count.
    virtual std::int64_t Microseconds() { return std::int64_t{Milliseconds()} * 1000; }
    // Marks the start of a waiting loop; the pauses after it may be shorter.
    virtual void BeginWait() {}
    // Called between two polls of a waiting loop: gives the core away briefly.
    virtual void Pause() = 0;
    // Something a waiting loop polls for may have come (from any thread): the
    // Pause under way, or else the next one, may end at once.
    virtual void Wake() {}
};

// True once now has reached deadline, also across the 32-bit wrap.
constexpr bool TickReached(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

// std::chrono::steady_clock. Pause only yields during the first moments of
// a wait, when an answer from a near device comes, and sleeps up to a
// millisecond at a time after that, so a long wait leaves the core idle; a
// Wake ends the sleep, so an answer is seen as soon as it has come.
class SteadyClock : public Clock {
  public:
    std::uint32_t Milliseconds() override;
    std::int64_t Microseconds() override;
    void BeginWait() override;
    void Pause() override;
    void Wake() override;

  private:
    std::int64_t waitStartUs_ = 0;
    std::mutex wakeMutex_;
    std::condition_variable woken_;
    bool wakePending_ = false;
};

} // namespace varnock
