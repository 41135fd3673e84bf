#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/midi/MidiStreamParser.h"
#include "drivers/jack/JackClient.h"
#include "drivers/rawmidi/RawMidiDevice.h"

class RtMidiIn;
class RtMidiOut;

namespace varnock {

// The instrument's input and output as ports of its own that other
// programs connect to like to hardware: an "in" and an "out" port of the
// process's JACK client, two ALSA sequencer ports through RtMidi, or a raw MIDI
// device whose other side is a sequencer port (a VirMIDI port), as a
// D-10 sits behind a USB interface. Received messages go to the receiver
// on the driver's thread, clock and active sensing left out; Send may be
// called from any thread.
class VirtualPorts : private MidiStreamSink {
  public:
    using Receiver = std::function<void(std::vector<std::uint8_t> message)>;
    // Runs once, on a driver's thread, when the ports stop working for good
    // (the JACK server shut down), with why.
    using Lost = std::function<void(const std::string& why)>;

    // api is "jack", "alsa" or "auto" (the ALSA sequencer where present,
    // else JACK). Null with a reason in error when the ports cannot be made.
    static std::unique_ptr<VirtualPorts> Open(const std::string& api, const std::string& name,
                                              std::string& error, Lost lost = {});
    // On the raw MIDI device (RawMidiDevice's names); null with the reason.
    static std::unique_ptr<VirtualPorts> OpenRawMidi(const std::string& device, std::string& error);
    ~VirtualPorts() override;
    VirtualPorts(const VirtualPorts&) = delete;
    VirtualPorts& operator=(const VirtualPorts&) = delete;

    // The name other programs see: on JACK the one the server gave, which
    // differs from the one asked for when that was taken.
    std::string Name(const std::string& asked) const;

    void Listen(Receiver receiver);
    // Stops the receiver; nothing arrives after it returns.
    void Deafen();
    void Send(std::span<const std::uint8_t> message);

  private:
    VirtualPorts();
    void OpenJack(const std::string& name, Lost lost);
    // Failures land in error_ or are thrown by RtMidi.
    void OpenAlsa(const std::string& name);
    static void Received(double seconds, std::vector<unsigned char>* message, void* self);
    void Deliver(const std::uint8_t* bytes, std::size_t length);
    // The raw device's bytes, whole messages at a time.
    void ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) override;
    void ShortMessage(std::uint32_t packed) override;

    std::string error_; // the first complaint; RtMidi's error callbacks write here
    std::mutex receiverMutex_;
    Receiver receiver_;
    std::mutex sendMutex_;
    // The ports last: closed first, while what their threads call is still there.
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::shared_ptr<JackClient> jack_;
    JackMidiPort::Receiver jackReceiver_;
    JackMidiPort* jackIn_ = nullptr;
    JackMidiPort* jackOut_ = nullptr;
    int jackWatch_ = 0;
    std::atomic<bool> lostTold_{false};
    MidiStreamParser parser_{*this}; // on the raw device's thread only
    std::unique_ptr<RawMidiDevice> raw_;
};

} // namespace varnock
