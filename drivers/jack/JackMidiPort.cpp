#include "drivers/jack/JackMidiPort.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "core/midi/MidiSystem.h"
#include "drivers/jack/JackComplaint.h"

namespace varnock {

namespace {

// Room for a few seconds of a cable's worth of output, and for any message
// the program has reason to send.
constexpr std::size_t kRingBytes = 1 << 16;
using Length = std::uint32_t;
// A new connection takes effect at the start of the next process cycle.
constexpr auto kConnectTimeout = std::chrono::seconds(1);
// A port given back waits this long for the process thread to empty its ring.
constexpr auto kDrainTimeout = std::chrono::seconds(1);

constexpr const char* kNoSuchPort = "No such JACK port";

} // namespace

std::unique_ptr<JackMidiPort> JackMidiPort::Register(jack_client_t* client, std::mutex& requests,
                                                     const std::string& name, bool input) {
    jack_port_t* port = nullptr;
    {
        const std::lock_guard lock(requests);
        port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                  input ? JackPortIsInput : JackPortIsOutput, 0);
    }
    if (port == nullptr) {
        return nullptr;
    }
    std::unique_ptr<JackMidiPort> self(new JackMidiPort(client, requests, port, input));
    if (!input) {
        self->ring_ = jack_ringbuffer_create(kRingBytes);
        if (self->ring_ == nullptr) {
            return nullptr;
        }
    }
    return self;
}

JackMidiPort::JackMidiPort(jack_client_t* client, std::mutex& requests, jack_port_t* port,
                           bool input)
    : client_(client), requests_(requests), port_(port), input_(input),
      name_(jack_port_name(port)) {}

JackMidiPort::~JackMidiPort() {
    if (ring_ != nullptr) {
        jack_ringbuffer_free(ring_);
    }
}

int JackMidiPort::Connect(const std::string& other) {
    connectFailure_.clear();
    // A port whose client has gone since the list was made.
    if (jack_port_by_name(client_, other.c_str()) == nullptr) {
        connectFailure_ = kNoSuchPort;
        return MidiError::kBadDeviceId;
    }
    const std::string& source = input_ ? other : name_;
    const std::string& destination = input_ ? name_ : other;
    int result = 0;
    {
        const std::lock_guard lock(requests_);
        ClearJackComplaint();
        result = jack_connect(client_, source.c_str(), destination.c_str());
    }
    if (result == EEXIST) {
        return MidiError::kNoError;
    }
    if (result != 0) {
        connectFailure_ = JackComplaint("The JACK server refused the connection");
        return MidiError::kBadDeviceId;
    }
    // The connection shows in a cycle that began after it was made; the
    // count the process thread saw before may be a last user's.
    const std::uint64_t made = cycles_.load();
    const auto until = std::chrono::steady_clock::now() + kConnectTimeout;
    while ((cycles_.load() < made + 2 || links_.load() == 0) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return MidiError::kNoError;
}

int JackMidiPort::Send(std::span<const std::uint8_t> message) {
    if (input_) {
        return MidiError::kInvalidHandle;
    }
    const std::size_t record = sizeof(Length) + message.size();
    if (message.empty() || record >= kRingBytes) {
        return MidiError::kInvalidParam;
    }
    const auto length = static_cast<Length>(message.size());
    std::lock_guard lock(sendMutex_);
    if (jack_ringbuffer_write_space(ring_) < record) {
        return MidiError::kNotReady;
    }
    jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(message.data()), message.size());
    return MidiError::kNoError;
}

bool JackMidiPort::Disconnect(const std::function<void()>& cycled) {
    receiver_.store(nullptr);
    {
        const std::lock_guard lock(requests_);
        jack_port_disconnect(client_, port_);
    }
    cycled();
    // Unconnected, the process thread throws the rest of the ring away.
    const auto until = std::chrono::steady_clock::now() + kDrainTimeout;
    while (ring_ != nullptr && jack_ringbuffer_read_space(ring_) > 0) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void JackMidiPort::Process(jack_nframes_t frames) {
    const int links = jack_port_connected(port_);
    links_.store(links);
    cycles_.fetch_add(1);
    if (input_) {
        TakeInput(frames);
    } else if (links > 0) {
        DrainOutput(frames);
    } else {
        DiscardOutput();
    }
}

void JackMidiPort::TakeInput(jack_nframes_t frames) {
    const Receiver* receiver = receiver_.load();
    if (receiver == nullptr) {
        return;
    }
    void* buffer = jack_port_get_buffer(port_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0) {
            (*receiver)(event.buffer, event.size);
        }
    }
}

void JackMidiPort::DrainOutput(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(port_, frames);
    jack_midi_clear_buffer(buffer);
    bool empty = true;
    while (unsent_ > 0 || NextMessage()) {
        const std::size_t room = jack_midi_max_event_size(buffer);
        // A message waits for the next cycle rather than be cut, unless no
        // cycle could carry it whole.
        if (room == 0 || (room < unsent_ && !empty)) {
            return;
        }
        const std::size_t piece = std::min(room, unsent_);
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, piece);
        if (event == nullptr) {
            return;
        }
        jack_ringbuffer_read(ring_, reinterpret_cast<char*>(event), piece);
        unsent_ -= piece;
        empty = false;
    }
}

void JackMidiPort::DiscardOutput() {
    jack_ringbuffer_read_advance(ring_, std::min(unsent_, jack_ringbuffer_read_space(ring_)));
    unsent_ = 0;
    while (NextMessage()) {
        jack_ringbuffer_read_advance(ring_, unsent_);
        unsent_ = 0;
    }
}

// Takes the next message's length off the ring once all of it is there.
bool JackMidiPort::NextMessage() {
    Length length = 0;
    const std::size_t ready = jack_ringbuffer_read_space(ring_);
    if (ready < sizeof length) {
        return false;
    }
    jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&length), sizeof length);
    if (ready < sizeof length + length) {
        return false;
    }
    jack_ringbuffer_read_advance(ring_, sizeof length);
    unsent_ = length;
    return true;
}

} // namespace varnock
