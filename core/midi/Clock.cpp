/*
 * Implements the millisecond clock on std::chrono::steady_clock, which changes to the system time
 * do not move.
 */
#include "core/midi/Clock.h"

#include <chrono>
#include <thread>

namespace varnock {

std::uint32_t SteadyClock::Milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cut to 32 bits makes the count wrap after about 49.7 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::int64_t SteadyClock::Microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SteadyClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                            std::uint32_t deadline, const std::function<bool()>& ready) {
    const std::uint32_t now = Milliseconds();
    if (TickReached(now, deadline)) {
        // No time is left to wait, but a condition that already holds still counts.
        return ready();
    }
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return changed.wait_for(lock, std::chrono::milliseconds(deadline - now), ready);
}

void SteadyClock::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace varnock
