#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace varnock {

// A raw MIDI device of the kernel, the other side of a sequencer port the
// way a USB interface's cable is: bytes in and out, no sequencer between.
// "/dev/snd/midiC1D0" opens the device's first subdevice both ways, as a
// cable has one end, so a second opener is told "Device or resource busy";
// any other name is given to ALSA as it is ("hw:1,0"). Received bytes go to
// the receiver on a thread of the device's own, in the pieces the kernel
// hands over; Send may be called from any one thread at a time.
class RawMidiDevice {
  public:
    using Receiver = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

    // Null with the system's reason in error when the device will not open.
    static std::unique_ptr<RawMidiDevice> Open(const std::string& device, Receiver receiver,
                                               std::string& error);
    ~RawMidiDevice();
    RawMidiDevice(const RawMidiDevice&) = delete;
    RawMidiDevice& operator=(const RawMidiDevice&) = delete;

    // Empty when all of it was written, else the system's reason.
    std::string Send(std::span<const std::uint8_t> bytes);

  private:
    struct Handles;
    RawMidiDevice(std::unique_ptr<Handles> handles, Receiver receiver, const int (&wake)[2]);
    void Read();

    std::unique_ptr<Handles> handles_;
    Receiver receiver_;
    int wake_[2];        // a pipe: written to stop the reader
    std::thread reader_; // last: started once everything it reads is there
};

// The ALSA name of a device node: "/dev/snd/midiC1D0" is "hw:1,0,0"; any
// other text is taken for an ALSA name already.
std::string RawMidiAlsaName(const std::string& device);

} // namespace varnock
