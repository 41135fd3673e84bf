/*
 * Reads and sleeps on the same steady clock, so a moment reckoned from Microseconds fits
 * SleepUntil, and setting the system time shifts neither.
 */
#include "core/midi/PaceClock.h"

#include <chrono>
#include <thread>

namespace varnock {

std::int64_t SteadyPaceClock::Microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyPaceClock::SleepUntil(std::int64_t microseconds) {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::microseconds(microseconds)));
}

} // namespace varnock
