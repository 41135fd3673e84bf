#include "programs/varnock-vd10/VirtualPorts.h"

#include <filesystem>

#include <rtmidi/RtMidi.h>

namespace varnock {

namespace {

constexpr const char* kAlsaSequencer = "/dev/snd/seq";

RtMidi::Api PickApi(const std::string& api) {
    if (api == "jack") {
        return RtMidi::UNIX_JACK;
    }
    if (api == "alsa") {
        return RtMidi::LINUX_ALSA;
    }
    return std::filesystem::exists(kAlsaSequencer) ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// RtMidi reports some failures (no JACK server) as warnings instead of
// throwing; the first one is kept so that opening can fail with it.
void KeepError(RtMidiError::Type type, const std::string& text, void* error) {
    auto& kept = *static_cast<std::string*>(error);
    if (kept.empty() && type != RtMidiError::DEBUG_WARNING) {
        kept = text;
    }
}

} // namespace

std::unique_ptr<VirtualPorts> VirtualPorts::Open(const std::string& api, const std::string& name,
                                                 std::string& error) {
    std::unique_ptr<VirtualPorts> ports(new VirtualPorts);
    try {
        ports->OpenPorts(PickApi(api), name);
    } catch (const RtMidiError& e) {
        ports->error_ = e.getMessage();
    }
    error = ports->error_;
    return error.empty() ? std::move(ports) : nullptr;
}

void VirtualPorts::OpenPorts(int api, const std::string& name) {
    in_ = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api), name);
    in_->setErrorCallback(&KeepError, &error_);
    in_->ignoreTypes(false, true, true); // exclusive in; timing and sensing out
    in_->setCallback(&Received, this);
    in_->openVirtualPort(name);
    if (!error_.empty()) {
        return;
    }
    out_ = std::make_unique<RtMidiOut>(static_cast<RtMidi::Api>(api), name);
    out_->setErrorCallback(&KeepError, &error_);
    out_->openVirtualPort(name);
}

VirtualPorts::VirtualPorts() = default;

VirtualPorts::~VirtualPorts() {
    Deafen();
}

void VirtualPorts::Listen(Receiver receiver) {
    std::lock_guard lock(receiverMutex_);
    receiver_ = std::move(receiver);
}

void VirtualPorts::Deafen() {
    std::lock_guard lock(receiverMutex_);
    receiver_ = nullptr;
}

void VirtualPorts::Received(double, std::vector<unsigned char>* message, void* self) {
    auto& ports = *static_cast<VirtualPorts*>(self);
    std::lock_guard lock(ports.receiverMutex_);
    if (ports.receiver_ && message && !message->empty()) {
        ports.receiver_(std::vector<std::uint8_t>(message->begin(), message->end()));
    }
}

void VirtualPorts::Send(std::span<const std::uint8_t> message) {
    std::lock_guard lock(sendMutex_);
    try {
        out_->sendMessage(message.data(), message.size());
    } catch (const RtMidiError&) {
        // The cable's far end is gone; the answer is lost as on hardware.
    }
}

} // namespace varnock
