#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace varnock {

// The instrument's input and output as RtMidi virtual ports that other
// programs connect to like to hardware. Received messages go to the
// receiver on RtMidi's thread; Send may be called from any thread.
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
    // api is an RtMidi::Api; failures land in error_ or are thrown by RtMidi.
    void OpenPorts(int api, const std::string& name);
    static void Received(double seconds, std::vector<unsigned char>* message, void* self);

    std::string error_; // RtMidi's first complaint; its error callbacks write here
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::mutex receiverMutex_;
    Receiver receiver_;
    std::mutex sendMutex_;
};

} // namespace varnock
