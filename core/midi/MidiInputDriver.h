#pragma once

#include <cstddef>
#include <cstdint>

#include "core/midi/MidiStreamParser.h"
#include "core/midi/MidiSystem.h"

namespace varnock {

// The receiving half of a driver that carries plain MIDI bytes (RtMidi,
// JACK, a built-in device): takes the bytes as they come, in pieces of any
// size, and hands each whole message to the receiver. Runs on the driver's
// thread.
class MidiInputDriver : private MidiStreamSink {
  public:
    explicit MidiInputDriver(MidiReceiver& receiver) : receiver_(receiver) {}
    MidiInputDriver(const MidiInputDriver&) = delete;
    MidiInputDriver& operator=(const MidiInputDriver&) = delete;

    void Receive(const std::uint8_t* bytes, std::size_t length);

  private:
    void ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) override;
    void ShortMessage(std::uint32_t packed) override;

    MidiReceiver& receiver_;
    MidiStreamParser parser_{*this};
};

} // namespace varnock
