/*
 * Connects the instrument to MIDI by one of three routes: JACK ports, ALSA sequencer ports through
 * RtMidi, or a raw device. Open and OpenRawMidi set up a route and return null with a reason if
 * that fails. Input from each route ends in Deliver, which filters it and calls the receiver under
 * a lock; messages that arrive before Listen or after Deafen are dropped. Send finds the route by
 * which member is set.
 */
#include "programs/varnock-vd10/VirtualPorts.h"

#include <filesystem>

#include <rtmidi/RtMidi.h>

#include "core/midi/StreamMidiSystem.h"

namespace varnock {

namespace {

constexpr const char* kAlsaSequencer = "/dev/snd/seq";
constexpr std::uint8_t kTimeCode = 0xF1;
constexpr std::uint8_t kClock = 0xF8;
constexpr std::uint8_t kActiveSensing = 0xFE;

// Any text other than "jack" and "alsa" counts as automatic, and then JACK is used only if the
// sequencer's device node does not exist.
bool UseJack(const std::string& api) {
    return api == "jack" || (api != "alsa" && !std::filesystem::exists(kAlsaSequencer));
}

// RtMidi reports some failures as warnings instead of throwing; the first
// one is kept so that opening can fail with it.
void KeepError(RtMidiError::Type type, const std::string& text, void* error) {
    // The pointer is the error_ member that OpenAlsa registers with the callback.
    auto& kept = *static_cast<std::string*>(error);
    if (kept.empty() && type != RtMidiError::DEBUG_WARNING) {
        kept = text;
    }
}

} // namespace

std::unique_ptr<VirtualPorts> VirtualPorts::Open(const std::string& api, const std::string& name,
                                                 std::string& error, Lost lost) {
    std::unique_ptr<VirtualPorts> ports(new VirtualPorts);
    if (UseJack(api)) {
        ports->OpenJack(name, std::move(lost));
    } else {
        try {
            ports->OpenAlsa(name);
        } catch (const RtMidiError& e) {
            // OpenAlsa can fail by throwing or by leaving text in error_; storing the exception's
            // text there lets one test below cover both.
            ports->error_ = e.getMessage();
        }
    }
    // Copied out before a failed object is destroyed on return, which also gives back whatever had
    // been opened.
    error = ports->error_;
    return error.empty() ? std::move(ports) : nullptr;
}

std::unique_ptr<VirtualPorts> VirtualPorts::OpenRawMidi(const std::string& device,
                                                        std::string& error) {
    std::unique_ptr<VirtualPorts> ports(new VirtualPorts);
    // Moving the unique_ptr to the caller does not move the object, so this pointer stays valid in
    // the callback.
    VirtualPorts* self = ports.get();
    ports->raw_ = RawMidiDevice::Open(
        device,
        [self](const std::uint8_t* bytes, std::size_t length) {
            // The parser joins the bytes into whole messages and hands them back through
            // ExclusiveMessage or ShortMessage.
            self->parser_.Feed(bytes, length);
        },
        error);
    return ports->raw_ ? std::move(ports) : nullptr;
}

void VirtualPorts::OpenJack(const std::string& name, Lost lost) {
    // The server refuses a longer name without saying why.
    const std::size_t room = static_cast<std::size_t>(jack_client_name_size()) - 1;
    // JACK's size counts the final NUL, hence the one less: a size of 64 leaves 63 characters.
    if (name.size() > room) {
        error_ = "JACK: the name is longer than JACK's " + std::to_string(room) + " characters";
        return;
    }
    int code = 0;
    std::string failure;
    jack_ = JackClient::Shared(name, code, &failure);
    if (jack_) {
        // Passed on by address, so it is a member rather than a local, and it is filled before the
        // port is taken.
        jackReceiver_ = [this](const std::uint8_t* bytes, std::size_t length) {
            Deliver(bytes, length);
        };
        jackIn_ = jack_->TakeMidiPort(true, &jackReceiver_, code);
        // The output is tried only once the input exists, so a jackOut_ that is set means both
        // ports are there; the tests below rely on this.
        jackOut_ = jackIn_ != nullptr ? jack_->TakeMidiPort(false, nullptr, code) : nullptr;
    }
    if (jackOut_ != nullptr && lost) {
        jackWatch_ = jack_->Watch([this, lost = std::move(lost)] {
            // The exchange lets through only the first call that finds the client gone, so lost
            // runs once at most.
            if (jack_->Gone() && !lostTold_.exchange(true)) {
                lost(kJackServerShutDown);
            }
        });
    }
    if (jackOut_ == nullptr) {
        // The text from opening the client is preferred; the code's general message serves when
        // there is none, as when a port was refused.
        error_ = "JACK: " + (failure.empty() ? MidiErrorText(code) : failure);
    }
}

std::string VirtualPorts::Name(const std::string& asked) const {
    return jack_ ? jack_->Name() : asked;
}

void VirtualPorts::OpenAlsa(const std::string& name) {
    in_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, name);
    // The callbacks and filters are set before the port opens, so that a failure to open reaches
    // error_ and no early message misses them.
    in_->setErrorCallback(&KeepError, &error_);
    in_->ignoreTypes(false, true, true); // exclusive in; timing and sensing out
    in_->setCallback(&Received, this);
    in_->openVirtualPort(name);
    // A failed input ends the attempt before an output is made; Open finds the reason in error_.
    if (!error_.empty()) {
        return;
    }
    out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, name);
    out_->setErrorCallback(&KeepError, &error_);
    out_->openVirtualPort(name);
}

VirtualPorts::VirtualPorts() = default;

VirtualPorts::~VirtualPorts() {
    // The receiver goes first, because driver threads can still deliver until the ports are
    // closed. The watch is removed next, as its callback uses this object.
    Deafen();
    if (jack_) {
        jack_->Unwatch(jackWatch_);
        jack_->GiveBack(jackIn_);
        jack_->GiveBack(jackOut_);
    }
}

void VirtualPorts::Listen(Receiver receiver) {
    std::lock_guard lock(receiverMutex_);
    receiver_ = std::move(receiver);
}

// Deliver holds the same mutex while the receiver runs, so this waits for a call in progress. A
// receiver must therefore not call Listen or Deafen itself, or it would deadlock.
void VirtualPorts::Deafen() {
    std::lock_guard lock(receiverMutex_);
    receiver_ = nullptr;
}

void VirtualPorts::Received(double, std::vector<unsigned char>* message, void* self) {
    if (message != nullptr) {
        static_cast<VirtualPorts*>(self)->Deliver(message->data(), message->size());
    }
}

void VirtualPorts::Deliver(const std::uint8_t* bytes, std::size_t length) {
    // The length is tested first, since an empty message has no first byte. RtMidi already leaves
    // these types out; the other routes depend on this test.
    if (length == 0 || bytes[0] == kTimeCode || bytes[0] == kClock || bytes[0] == kActiveSensing) {
        return;
    }
    std::lock_guard lock(receiverMutex_);
    if (receiver_) {
        // The receiver gets a vector of its own, which it may keep or move after the driver's
        // buffer is gone.
        receiver_(std::vector<std::uint8_t>(bytes, bytes + length));
    }
}

void VirtualPorts::ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) {
    Deliver(bytes, length);
}

void VirtualPorts::ShortMessage(std::uint32_t packed) {
    // The status byte is the lowest: 0x007F3C90 unpacks to 90 3C 7F.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(packed),
                                   static_cast<std::uint8_t>(packed >> 8),
                                   static_cast<std::uint8_t>(packed >> 16)};
    const int length = ShortMessageLength(bytes[0]);
    // A status with no known length still goes out, as one byte.
    Deliver(bytes, length > 0 ? static_cast<std::size_t>(length) : 1);
}

void VirtualPorts::Send(std::span<const std::uint8_t> message) {
    if (raw_) {
        std::lock_guard lock(sendMutex_);
        raw_->Send(message); // a device gone loses the answer, as a cable pulled out would
        return;
    }
    if (jackOut_ != nullptr) {
        jackOut_->Send(message); // a full ring loses the answer, as a busy cable would
        return;
    }
    // Only the ALSA route gets this far, and Open returned the object only after out_ was opened.
    // The lock keeps calls from different threads apart.
    std::lock_guard lock(sendMutex_);
    try {
        out_->sendMessage(message.data(), message.size());
    } catch (const RtMidiError&) {
        // The cable's far end is gone; the answer is lost as on hardware.
    }
}

} // namespace varnock
