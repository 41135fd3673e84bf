#include "midi/Clock.h"

#include <chrono>
#include <thread>

namespace varnock {

namespace {
// Short enough that an answer is seen within a fraction of a millisecond,
// long enough that an unanswered request leaves the core idle.
constexpr auto kPollPause = std::chrono::microseconds(200);
} // namespace

std::uint32_t SteadyClock::Milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SteadyClock::Pause() {
    std::this_thread::sleep_for(kPollPause);
}

} // namespace varnock
