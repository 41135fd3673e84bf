#pragma once

#include <cstddef>
#include <cstdint>

#include "core/midi/ForwardingMidiSystem.h"
#include "core/midi/PaceClock.h"

namespace varnock {

constexpr std::uint32_t kMidiBaud = 31250;
constexpr std::uint32_t kBitsPerMidiByte = 10;

// Microseconds a message of bytes takes on a MIDI cable.
constexpr std::int64_t WireTimeUs(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes) * kBitsPerMidiByte * 1'000'000 / kMidiBaud;
}

// A MidiSystem in front of another whose outputs each go through a queue
// that one writer thread drains, so a sender never waits for the cable: the
// one place where sends are paced. Send copies the message and returns; when
// nothing waits and the device needs no pacing it hands the message over
// itself, sparing a request's answer the writer's wake-up. The writer hands
// the messages over in order and, for a device that plays at a
// cable's pace, lets each one's wire time pass before the next. A DT1 for the
// address and length of one still waiting replaces it where no message
// behind it could see the difference; an RQ1 returns only once it and
// everything before it has been handed over (its answer may come while it
// still plays). When the device has refused the waiting message for
// kSendWaitLimitMs, the next send is refused with the device's code, so that
// the sender's own error box comes on its thread; the device then gets
// another second. Closing hands over what waits first (within the limit).
// Inputs pass through untouched.
class OutputQueue : public ForwardingMidiSystem {
  public:
    OutputQueue(MidiSystem& inner, PaceClock& clock) : ForwardingMidiSystem(inner), clock_(clock) {}

    OpenedPort<MidiOutput> OpenOutput(int device) override;

  private:
    PaceClock& clock_;
};

} // namespace varnock
