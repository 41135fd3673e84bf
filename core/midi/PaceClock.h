#pragma once

#include <cstdint>

namespace varnock {

// The time of an output queue's writer: microseconds, and sleeping until a
// moment. Tests give the queue one whose time moves only when they say.
class PaceClock {
  public:
    virtual ~PaceClock() = default;
    virtual std::int64_t Microseconds() = 0;
    virtual void SleepUntil(std::int64_t microseconds) = 0;
};

// std::chrono::steady_clock and std::this_thread::sleep_until.
class SteadyPaceClock : public PaceClock {
  public:
    std::int64_t Microseconds() override;
    void SleepUntil(std::int64_t microseconds) override;
};

} // namespace varnock
