#pragma once

#include <array>
#include <cstdint>

namespace varnock {

struct MidiInPort;
struct MidiOutPort;

constexpr std::uint8_t kDefaultDeviceId = 0x10;
constexpr std::uint8_t kMinDeviceId = 0x10;
constexpr std::uint8_t kMaxDeviceId = 0x1F;

// The one link to the instrument: the two open ports, the exclusive device
// identifier and the MIDI channel of each of the eight parts.
struct MidiLink {
    MidiInPort* inPort = nullptr;
    MidiOutPort* outPort = nullptr;
    std::uint8_t deviceId = kDefaultDeviceId;
    std::uint16_t inDevice = 0;
    std::uint16_t outDevice = 0;
    std::array<std::uint8_t, 8> partChannels{0, 1, 2, 3, 4, 5, 6, 7};
};

} // namespace varnock
