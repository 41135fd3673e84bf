#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace varnock {

// The millisecond tick count, and waiting on it.
class Clock {
  public:
    virtual ~Clock() = default;
    // Wraps at 2^32; compare with TickReached.
    virtual std::uint32_t Milliseconds() = 0;
    // For what must not be rounded to the millisecond; only differences count.
    virtual std::int64_t Microseconds() { return std::int64_t{Milliseconds()} * 1000; }
    // Waits on changed, with lock held around each look at ready, until ready
    // holds or the tick count reaches deadline; ready's last answer.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                           std::uint32_t deadline, const std::function<bool()>& ready) = 0;
    // Lets ms milliseconds pass without doing anything else.
    virtual void Sleep(std::uint32_t ms) = 0;
};

// True once now has reached deadline, also across the 32-bit wrap.
constexpr bool TickReached(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

// std::chrono::steady_clock; waits sleep on the condition variable.
class SteadyClock : public Clock {
  public:
    std::uint32_t Milliseconds() override;
    std::int64_t Microseconds() override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                   std::uint32_t deadline, const std::function<bool()>& ready) override;
    void Sleep(std::uint32_t ms) override;
};

} // namespace varnock
