#pragma once

#include <atomic>
#include <span>

#include "core/midi/ForwardingMidiSystem.h"
#include "core/monitor/MessageDecoder.h"

namespace varnock {

class Clock;
class MessageRing;

// A MidiSystem that passes everything on to another and copies every message
// going out and every message coming in into a ring for the monitor. Input
// is seen on the driver's thread as it arrives, before the program sees it.
class MonitorMidiSystem : public ForwardingMidiSystem {
  public:
    MonitorMidiSystem(MidiSystem& inner, Clock& clock, MessageRing& ring);

    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override;
    OpenedPort<MidiOutput> OpenOutput(int device) override;

    // While off, nothing reaches the ring: a closed monitor window costs one
    // load per message, and opens on its own traffic only.
    void SetRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    MessageRing& Ring() { return ring_; }
    Clock& TimeSource() { return clock_; }

    // Any thread.
    void Record(MessageDirection direction, std::span<const std::uint8_t> bytes);

  private:
    Clock& clock_;
    MessageRing& ring_;
    std::atomic<bool> recording_{true};
};

} // namespace varnock
