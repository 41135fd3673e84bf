#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/midi/MidiPorts.h"

namespace varnock {

// Bytes of a channel or system message, status included, by its status
// byte; 0 for undefined ones and for exclusive and realtime status.
int ShortMessageLength(std::uint8_t status);

// What a MidiStreamParser finds in the bytes.
class MidiStreamSink {
  public:
    virtual ~MidiStreamSink() = default;
    // A complete exclusive message, cut to kInputBufferSize bytes when longer.
    virtual void ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) = 0;
    // status | data1 << 8 | data2 << 16.
    virtual void ShortMessage(std::uint32_t packed) = 0;
};

// Splits whatever a cable or a driver delivers into whole messages, the way
// a receiver on the wire must: realtime bytes inside an exclusive message
// are dropped, an exclusive message broken off by another status byte (an
// inner F0 included) is dropped as incomplete, stray data bytes without a
// status are dropped, running status is honoured. Fixed memory; any input
// is safe.
class MidiStreamParser {
  public:
    explicit MidiStreamParser(MidiStreamSink& sink) : sink_(sink) {}

    void Feed(const std::uint8_t* bytes, std::size_t length);
    void Clear();

  private:
    void Byte(std::uint8_t b);
    void StatusByte(std::uint8_t b);
    void DataByte(std::uint8_t b);
    void BeginShort(std::uint8_t status);
    void EmitShort();

    MidiStreamSink& sink_;
    std::array<std::uint8_t, kInputBufferSize> exclusive_{};
    std::size_t exclusiveLength_ = 0;
    bool inExclusive_ = false;
    std::uint8_t runningStatus_ = 0;
    std::array<std::uint8_t, 3> short_{};
    int shortLength_ = 0;
    int shortExpected_ = 0;
};

} // namespace varnock
