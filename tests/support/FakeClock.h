#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/midi/Clock.h"

namespace varnock::testsupport {

// Time moves only when a waiting loop pauses (stepMs each time) or a test
// advances it, so a 400 ms time-out costs microseconds. Listeners run on
// every tick; the fake MIDI system delivers its delayed input from there.
class FakeClock : public Clock {
  public:
    explicit FakeClock(std::uint32_t start = 0, std::uint32_t stepMs = 1)
        : now_(start), step_(stepMs) {}

    std::uint32_t Milliseconds() override { return now_; }
    void Pause() override { Advance(step_); }

    void Advance(std::uint32_t ms);
    void OnTick(std::function<void(std::uint32_t now)> listener);
    std::uint64_t Pauses() const { return pauses_; }

  private:
    std::uint32_t now_;
    std::uint32_t step_;
    std::uint64_t pauses_ = 0;
    std::vector<std::function<void(std::uint32_t)>> listeners_;
};

} // namespace varnock::testsupport
