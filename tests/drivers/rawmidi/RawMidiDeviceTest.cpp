/*
 * Checks how a device path becomes an ALSA name and how opening a device that is not there is
 * reported.
 */
#include "drivers/rawmidi/RawMidiDevice.h"

#include <gtest/gtest.h>

namespace varnock {
namespace {

// A device node names its first subdevice; anything else is ALSA's own name.
TEST(RawMidiDevice, NodesAreNamedByTheirFirstSubdevice) {
    // Card and device numbers are carried over and subdevice 0 is added. A path that does not fit
    // completely is passed through unchanged: a missing part or number, trailing text, a card that
    // is not a number, or one too large for a 32-bit int.
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/snd/midiC0D0", "hw:0,0,0"},
        {"/dev/snd/midiC12D3", "hw:12,3,0"},
        {"hw:1,0", "hw:1,0"},
        {"virtual", "virtual"},
        {"/dev/snd/midiC0", "/dev/snd/midiC0"},
        {"/dev/snd/midiC0D", "/dev/snd/midiC0D"},
        {"/dev/snd/midiC0D0x", "/dev/snd/midiC0D0x"},
        {"/dev/snd/midiCxD0", "/dev/snd/midiCxD0"},
        {"/dev/snd/midiC99999999999D0", "/dev/snd/midiC99999999999D0"},
    };
    for (const auto& [device, name] : cases) {
        EXPECT_EQ(RawMidiAlsaName(device), name) << device;
    }
}

TEST(RawMidiDevice, AMissingDeviceIsRefusedWithTheSystemsReason) {
    std::string error;
    // Relies on the machine having no card 7. Failure shows as a null result, with the reason in
    // error.
    EXPECT_EQ(RawMidiDevice::Open(
                  "/dev/snd/midiC7D0", [](const std::uint8_t*, std::size_t) {}, error),
              nullptr);
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
} // namespace varnock
