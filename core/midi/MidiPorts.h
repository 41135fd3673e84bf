#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "core/midi/MidiSystem.h"

namespace varnock {

class Clock;

// The longest exclusive message taken in; a longer one is cut. The longest
// the program asks for (a 246-byte tone) comes as 256 bytes.
constexpr std::size_t kInputBufferSize = 256;
// The longest exclusive message the program sends.
constexpr std::size_t kOutputBufferSize = 280;
// Exclusive messages the input keeps until the program takes them, so that
// a few unasked ones cannot push out the answer that follows them.
constexpr std::size_t kInputQueueLength = 8;

// One exclusive message as the input took it in.
struct InputMessage {
    std::array<std::uint8_t, kInputBufferSize> data{};
    std::size_t length = 0;

    std::span<const std::uint8_t> Bytes() const { return {data.data(), length}; }
};

// The input port record: the receiver of the one open input device. The
// driver's thread puts each exclusive message into a small queue (when it is
// full the oldest goes, as the newest is likelier to be the answer awaited);
// channel and system messages are not kept. The program's thread takes the
// messages one at a time, waiting on the queue without polling.
class MidiInPort : public MidiReceiver {
  public:
    MidiInPort() = default;
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    void Received(std::span<const std::uint8_t> message) override;
    // The oldest waiting message into message, waiting for one until the
    // clock reaches deadline; false when none came in time.
    bool Take(Clock& clock, std::uint32_t deadline, InputMessage& message);
    // Whatever waits now cannot be the answer to what is sent next.
    void DropWaiting();
    std::size_t Waiting();

    std::uint16_t open = 0; // 1 while the device is open
    std::unique_ptr<MidiInput> device;

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::array<InputMessage, kInputQueueLength> queue_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The output port record: the one open output device.
struct MidiOutPort {
    MidiOutPort() = default;
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    std::uint16_t open = 0; // 1 while the device is open
    std::unique_ptr<MidiOutput> device;
};

// The program's two port records, owned by the application for the whole run.
struct MidiPorts {
    MidiInPort in;
    MidiOutPort out;
};

} // namespace varnock
