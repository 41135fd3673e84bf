/*
 * Moves the time by hand, counting each step as a pause, and then tells the listeners the new
 * time.
 */
#include "tests/support/FakeClock.h"

namespace varnock::testsupport {

void FakeClock::Advance(std::uint32_t ms) {
    ++pauses_;
    now_ += ms;
    for (const auto& listener : listeners_) {
        listener(now_);
    }
}

void FakeClock::OnTick(std::function<void(std::uint32_t)> listener) {
    listeners_.push_back(std::move(listener));
}

} // namespace varnock::testsupport
