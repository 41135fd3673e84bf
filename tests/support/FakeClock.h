#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/midi/Clock.h"

namespace varnock::testsupport {

// Time moves only when a wait goes on (stepMs each time it looks again) or a
// test advances it, so a 400 ms time-out costs microseconds. Listeners run
// on every tick; the fake MIDI system delivers its delayed input from there.
class FakeClock : public Clock {
  public:
    explicit FakeClock(std::uint32_t start = 0, std::uint32_t stepMs = 1)
        : now_(start), step_(stepMs) {}

    std::uint32_t Milliseconds() override { return now_; }
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                   std::uint32_t deadline, const std::function<bool()>& ready) override;
    void Sleep(std::uint32_t ms) override { Advance(ms); }

    void Advance(std::uint32_t ms);
    void OnTick(std::function<void(std::uint32_t now)> listener);

  private:
    std::uint32_t now_;
    std::uint32_t step_;
    std::vector<std::function<void(std::uint32_t)>> listeners_;
};

} // namespace varnock::testsupport
