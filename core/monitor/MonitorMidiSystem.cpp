/*
 * Wraps another MidiSystem's ports in taps that record each message and pass it on unchanged.
 * OpenInput places a tap between driver and receiver, OpenOutput one around the opened port. Both
 * lead to Record, which stamps the message with the clock's time and pushes it into the ring while
 * recording is on.
 */
#include "core/monitor/MonitorMidiSystem.h"

#include <memory>

#include "core/midi/Clock.h"
#include "core/monitor/MessageRing.h"

namespace varnock {

namespace {

// Copies each message to the monitor, then hands it to the program's receiver.
class TappedInput : public MidiInput, public MidiReceiver {
  public:
    TappedInput(MonitorMidiSystem& monitor, MidiReceiver& receiver)
        : monitor_(monitor), receiver_(receiver) {}

    void Received(std::span<const std::uint8_t> message) override {
        monitor_.Record(MessageDirection::In, message);
        receiver_.Received(message);
    }
    void Attach(std::unique_ptr<MidiInput> inner) { inner_ = std::move(inner); }

  private:
    MonitorMidiSystem& monitor_;
    MidiReceiver& receiver_;
    std::unique_ptr<MidiInput> inner_; // last: closes first, so no message finds the tap gone
};

class TappedOutput : public ForwardingMidiOutput {
  public:
    TappedOutput(MonitorMidiSystem& monitor, std::unique_ptr<MidiOutput> inner)
        : ForwardingMidiOutput(std::move(inner)), monitor_(monitor) {}

    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        // Recorded before the inner port has answered, so a message whose Send fails is in the
        // ring too.
        monitor_.Record(MessageDirection::Out, message);
        return inner_->Send(message);
    }

  private:
    MonitorMidiSystem& monitor_;
};

} // namespace

MonitorMidiSystem::MonitorMidiSystem(MidiSystem& inner, Clock& clock, MessageRing& ring)
    : ForwardingMidiSystem(inner), clock_(clock), ring_(ring) {}

OpenedPort<MidiInput> MonitorMidiSystem::OpenInput(int device, MidiReceiver& receiver) {
    auto tap = std::make_unique<TappedInput>(*this, receiver);
    // The tap has to exist first because the inner system takes it as receiver. Received does not
    // use inner_, so a message arriving before Attach is handled. If opening fails the tap is
    // destroyed on return.
    OpenedPort<MidiInput> opened = inner_.OpenInput(device, *tap);
    if (opened.port) {
        tap->Attach(std::move(opened.port));
        opened.port = std::move(tap);
    }
    return opened;
}

OpenedPort<MidiOutput> MonitorMidiSystem::OpenOutput(int device) {
    return OpenOutputBehind<TappedOutput>(device, *this);
}

void MonitorMidiSystem::Record(MessageDirection direction, std::span<const std::uint8_t> bytes) {
    // Relaxed order is enough because the flag guards no other data.
    if (!recording_.load(std::memory_order_relaxed)) {
        return;
    }
    ring_.Push(direction, clock_.Milliseconds(), bytes);
}

} // namespace varnock
