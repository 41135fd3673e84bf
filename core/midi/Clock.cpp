/*
 * Steady time plus a wait that starts eager and turns lazy. After BeginWait, Pause only yields for
 * the first 300 microseconds, then sleeps up to a millisecond unless Wake cuts it short.
 */
#include "core/midi/Clock.h"

#include <chrono>
#include <thread>

namespace varnock {

namespace {

constexpr std::int64_t kYieldPhaseUs = 300;
constexpr auto kSleep = std::chrono::milliseconds(1);

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::uint32_t SteadyClock::Milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after about 49.7 days; unsigned differences stay right across one wrap.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::int64_t SteadyClock::Microseconds() {
    return NowUs();
}

void SteadyClock::BeginWait() {
    waitStartUs_ = NowUs();
}

void SteadyClock::Pause() {
    if (NowUs() - waitStartUs_ < kYieldPhaseUs) {
        std::this_thread::yield();
        return;
    }
    std::unique_lock lock(wakeMutex_);
    // The flag keeps a Wake that came before this wait, which then returns at once; several
    // pending wakes count as one.
    woken_.wait_for(lock, kSleep, [this] { return wakePending_; });
    wakePending_ = false;
}

void SteadyClock::Wake() {
    {
        std::lock_guard lock(wakeMutex_);
        wakePending_ = true;
    }
    woken_.notify_one();
}

} // namespace varnock
