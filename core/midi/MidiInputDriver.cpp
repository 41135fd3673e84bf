/*
 * Raw bytes enter the parser, which calls back into this same object with whole messages, and both
 * callbacks pass the receiver a view of bytes that it must copy to keep.
 */
#include "core/midi/MidiInputDriver.h"

#include <array>

namespace varnock {

void MidiInputDriver::Receive(const std::uint8_t* bytes, std::size_t length) {
    parser_.Feed(bytes, length);
}

void MidiInputDriver::ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) {
    receiver_.Received({bytes, length});
}

void MidiInputDriver::ShortMessage(std::uint32_t packed) {
    const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(packed),
                                            static_cast<std::uint8_t>(packed >> 8),
                                            static_cast<std::uint8_t>(packed >> 16)};
    const int length = ShortMessageLength(bytes[0]);
    // A status of length 0 still goes on as its single status byte; 0x403C90 goes on as 90 3C 40.
    receiver_.Received(std::span(bytes).first(length > 0 ? static_cast<std::size_t>(length) : 1));
}

} // namespace varnock
