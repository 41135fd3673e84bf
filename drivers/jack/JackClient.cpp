#include "drivers/jack/JackClient.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/midi/MidiSystem.h"

namespace varnock {

namespace {

// Room for a few seconds of a cable's worth of output, and for any message
// the program has reason to send.
constexpr std::size_t kRingBytes = 1 << 16;
using Length = std::uint32_t;
// A new connection takes effect at the start of the next process cycle.
constexpr auto kConnectTimeout = std::chrono::seconds(1);

constexpr const char* kNoServer = "No JACK server running";
constexpr const char* kNoSuchPort = "No such JACK port";
constexpr const char* kServerShutDown = "the JACK server has shut down";

// libjack's last complaint on this thread, kept to explain a failure.
thread_local std::string tJackComplaint;

void KeepComplaint(const char* text) {
    tJackComplaint = text != nullptr ? text : "";
}

void SilentJack(const char*) {}

// libjack's own complaints (no server running) are normal on many
// machines; the program reports failures in its own boxes.
void SilenceJack() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(KeepComplaint);
        jack_set_info_function(SilentJack);
    });
}

// libjack can deadlock when one thread opens a client while another closes
// one (it takes two locks of its own in opposite orders); the process's
// clients come and go one at a time.
std::mutex& ClientLifeLock() {
    static std::mutex lock;
    return lock;
}

// The open JackClients, under ClientLifeLock.
std::vector<JackClient*>& LiveClients() {
    static std::vector<JackClient*> clients;
    return clients;
}

std::string RefusalOf(jack_status_t status) {
    if ((status & JackServerFailed) != 0) {
        return kNoServer;
    }
    return tJackComplaint.empty() ? "The JACK server refused the client" : tJackComplaint;
}

void AddPorts(jack_client_t* client, unsigned long flags, std::vector<std::string>& names) {
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    for (const char** port = ports; port != nullptr && *port != nullptr; ++port) {
        names.emplace_back(*port);
    }
    jack_free(ports);
}

} // namespace

std::unique_ptr<JackClient> JackClient::Open(JackClientOptions options, int& code,
                                             std::string* failure) {
    std::unique_ptr<JackClient> self(new JackClient(std::move(options)));
    const JackClientOptions& o = self->options_;
    jack_status_t status{};
    tJackComplaint.clear();
    if (OpenHandle(o.clientName, &status, self.get()) == nullptr) {
        code = MidiError::kNoDriver;
        if (failure != nullptr) {
            *failure = RefusalOf(status);
        }
        return nullptr;
    }
    if (!o.outputPort.empty()) {
        self->ring_ = jack_ringbuffer_create(kRingBytes);
        self->output_ = jack_port_register(self->client_, o.outputPort.c_str(),
                                           JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    }
    if (!o.inputPort.empty()) {
        self->input_ = jack_port_register(self->client_, o.inputPort.c_str(),
                                          JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    }
    if ((!o.outputPort.empty() && (self->ring_ == nullptr || self->output_ == nullptr)) ||
        (!o.inputPort.empty() && self->input_ == nullptr)) {
        code = MidiError::kNoMemory;
        return nullptr;
    }
    // Kept as text: after a shutdown libjack may free the ports.
    self->inputName_ = self->input_ ? jack_port_name(self->input_) : "";
    self->outputName_ = self->output_ ? jack_port_name(self->output_) : "";
    jack_on_info_shutdown(self->client_, &JackClient::ShutDown, self.get());
    if (jack_set_process_callback(self->client_, &JackClient::Process, self.get()) != 0 ||
        jack_activate(self->client_) != 0) {
        code = MidiError::kNoDriver;
        return nullptr;
    }
    code = MidiError::kNoError;
    return self;
}

int JackClient::ListPorts(const std::string& clientName, std::vector<std::string>& sources,
                          std::vector<std::string>& destinations) {
    jack_client_t* client = OpenHandle(clientName, nullptr, nullptr);
    if (client == nullptr) {
        return MidiError::kNoDriver;
    }
    AddPorts(client, JackPortIsOutput, sources);
    AddPorts(client, JackPortIsInput, destinations);
    const std::lock_guard guard(ClientLifeLock());
    jack_client_close(client);
    return MidiError::kNoError;
}

// Once the server has shut down, libjack frees every client left from
// before as soon as the process opens another one: those handles are then
// forgotten here, so that no one closes them a second time.
jack_client_t* JackClient::OpenHandle(const std::string& name, jack_status_t* status,
                                      JackClient* owner) {
    SilenceJack();
    const std::lock_guard guard(ClientLifeLock());
    std::vector<JackClient*>& live = LiveClients();
    if (std::any_of(live.begin(), live.end(),
                    [](const JackClient* c) { return c->serverGone_.load(); })) {
        for (JackClient* c : live) {
            c->client_ = nullptr;
        }
        live.clear();
    }
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, status);
    if (client != nullptr && owner != nullptr) {
        owner->client_ = client;
        live.push_back(owner);
    }
    return client;
}

JackClient::JackClient(JackClientOptions options) : options_(std::move(options)) {}

JackClient::~JackClient() {
    const std::lock_guard guard(ClientLifeLock());
    std::erase(LiveClients(), this);
    if (client_ != nullptr) {
        // The process thread is gone before anything is freed; after a
        // shutdown it is gone already and libjack's deactivate would touch
        // the dead server's memory.
        if (!serverGone_.load()) {
            jack_deactivate(client_);
        }
        jack_client_close(client_);
    }
    if (ring_ != nullptr) {
        jack_ringbuffer_free(ring_);
    }
}

std::string JackClient::InputName() const {
    return inputName_;
}

std::string JackClient::OutputName() const {
    return outputName_;
}

int JackClient::ConnectFrom(const std::string& source) {
    return input_ ? Connect(source, InputName(), inputLinks_) : MidiError::kInvalidHandle;
}

int JackClient::ConnectTo(const std::string& destination) {
    return output_ ? Connect(OutputName(), destination, outputLinks_) : MidiError::kInvalidHandle;
}

int JackClient::Connect(const std::string& source, const std::string& destination,
                        const std::atomic<int>& links) {
    connectFailure_.clear();
    if (serverGone_.load()) {
        connectFailure_ = kServerShutDown;
        return MidiError::kNoDevice;
    }
    // A port whose client has gone since the list was made.
    if (jack_port_by_name(client_, source.c_str()) == nullptr ||
        jack_port_by_name(client_, destination.c_str()) == nullptr) {
        connectFailure_ = kNoSuchPort;
        return MidiError::kBadDeviceId;
    }
    const int before = links.load();
    tJackComplaint.clear();
    const int result = jack_connect(client_, source.c_str(), destination.c_str());
    if (result == EEXIST) {
        return MidiError::kNoError;
    }
    if (result != 0) {
        connectFailure_ =
            tJackComplaint.empty() ? "The JACK server refused the connection" : tJackComplaint;
        return MidiError::kBadDeviceId;
    }
    const auto until = std::chrono::steady_clock::now() + kConnectTimeout;
    while (links.load() <= before && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return MidiError::kNoError;
}

int JackClient::Send(std::span<const std::uint8_t> message) {
    if (output_ == nullptr) {
        return MidiError::kInvalidHandle;
    }
    if (serverGone_.load()) {
        return MidiError::kNoDevice;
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

void JackClient::ShutDown(jack_status_t, const char*, void* self) {
    auto& client = *static_cast<JackClient*>(self);
    if (!client.serverGone_.exchange(true) && client.options_.shutdown) {
        client.options_.shutdown(kServerShutDown);
    }
}

int JackClient::Process(jack_nframes_t frames, void* self) {
    auto& client = *static_cast<JackClient*>(self);
    if (client.input_ != nullptr) {
        client.inputLinks_.store(jack_port_connected(client.input_));
        client.TakeInput(frames);
    }
    if (client.output_ != nullptr) {
        const int links = jack_port_connected(client.output_);
        client.outputLinks_.store(links);
        if (links > 0) {
            client.DrainOutput(frames);
        } else {
            client.DiscardOutput();
        }
    }
    return 0;
}

void JackClient::TakeInput(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(input_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && options_.receiver) {
            options_.receiver(event.buffer, event.size);
        }
    }
}

void JackClient::DrainOutput(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(output_, frames);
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

void JackClient::DiscardOutput() {
    jack_ringbuffer_read_advance(ring_, std::min(unsent_, jack_ringbuffer_read_space(ring_)));
    unsent_ = 0;
    while (NextMessage()) {
        jack_ringbuffer_read_advance(ring_, unsent_);
        unsent_ = 0;
    }
}

// Takes the next message's length off the ring once all of it is there.
bool JackClient::NextMessage() {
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
