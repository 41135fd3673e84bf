#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "drivers/jack/JackClient.h"

class RtMidiIn;
class RtMidiOut;

namespace varnock {

// The instrument's input and output as ports of its own that other
// programs connect to like to hardware: one JACK client with an "in" and
// an "out" port, or two ALSA sequencer ports through RtMidi. Received
// messages go to the receiver on the driver's thread, clock and active
// sensing left out; Send may be called from any thread.
class VirtualPorts {
  public:
    using Receiver = std::function<void(std::vector<std::uint8_t> message)>;

    // api is "jack", "alsa" or "auto" (the ALSA sequencer where present,
    // else JACK). Null with a reason in error when the ports cannot be made.
    static std::unique_ptr<VirtualPorts> Open(const std::string& api, const std::string& name,
                                              std::string& error);
    ~VirtualPorts();
    VirtualPorts(const VirtualPorts&) = delete;
    VirtualPorts& operator=(const VirtualPorts&) = delete;

    void Listen(Receiver receiver);
    // Stops the receiver; nothing arrives after it returns.
    void Deafen();
    void Send(std::span<const std::uint8_t> message);

  private:
    VirtualPorts();
    void OpenJack(const std::string& name);
    // Failures land in error_ or are thrown by RtMidi.
    void OpenAlsa(const std::string& name);
    static void Received(double seconds, std::vector<unsigned char>* message, void* self);
    void Deliver(const std::uint8_t* bytes, std::size_t length);

    std::string error_; // the first complaint; RtMidi's error callbacks write here
    std::mutex receiverMutex_;
    Receiver receiver_;
    std::mutex sendMutex_;
    // The ports last: closed first, while what their threads call is still there.
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::unique_ptr<JackClient> jack_;
};

} // namespace varnock
