/*
 * Simulated time: a wait advances the clock on its own thread, and the listeners run by each step
 * can make the awaited condition true.
 */
#include "tests/support/FakeClock.h"

namespace varnock::testsupport {

bool FakeClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                          std::uint32_t deadline, const std::function<bool()>& ready) {
    while (!ready()) {
        // Checked after ready, so a condition met on the deadline tick still succeeds.
        if (TickReached(now_, deadline)) {
            return false;
        }
        // What a tick delivers takes the lock.
        lock.unlock();
        Advance(step_);
        lock.lock();
    }
    return true;
}

void FakeClock::Advance(std::uint32_t ms) {
    now_ += ms;
    // One call per jump: Advance(400) from 0 calls each listener once, with 400.
    for (const auto& listener : listeners_) {
        listener(now_);
    }
}

void FakeClock::OnTick(std::function<void(std::uint32_t)> listener) {
    listeners_.push_back(std::move(listener));
}

} // namespace varnock::testsupport
