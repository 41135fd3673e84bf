#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "core/midi/ForwardingMidiSystem.h"
#include "core/monitor/MessageDecoder.h"

namespace varnock {

class Clock;
class MessageRing;

// A MidiSystem that passes everything on to another and copies every message
// going out and every message coming in into a ring for the monitor. Input
// is seen on the driver's thread as the callback gets it, before the
// program does.
class MonitorMidiSystem : public ForwardingMidiSystem {
  public:
    MonitorMidiSystem(MidiSystem& inner, Clock& clock, MessageRing& ring);

    int OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                  std::uintptr_t instance) override;
    int SendLong(MidiHandle handle, MidiHeader* header) override;
    int SendShort(MidiHandle handle, std::uint32_t message) override;

    // While off, nothing reaches the ring: a closed monitor window costs one
    // load per message, and opens on its own traffic only.
    void SetRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    MessageRing& Ring() { return ring_; }
    Clock& TimeSource() { return clock_; }

  private:
    // The program's own callback of one opened input, called after the copy.
    struct InputTap {
        MonitorMidiSystem* monitor;
        MidiCallback callback;
        std::uintptr_t instance;
    };

    static void TapCallback(MidiHandle handle, std::uint32_t message, std::uintptr_t instance,
                            std::uintptr_t param1, std::uintptr_t param2);
    void Record(MessageDirection direction, std::span<const std::uint8_t> bytes);
    void RecordShort(MessageDirection direction, std::uint32_t packed);

    Clock& clock_;
    MessageRing& ring_;
    std::atomic<bool> recording_{true};
    // Kept for the whole life of the system: a driver may still call an
    // input's callback while it closes.
    std::vector<std::unique_ptr<InputTap>> taps_;
};

} // namespace varnock
