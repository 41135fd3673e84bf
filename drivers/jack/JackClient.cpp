/*
 * Runs the process's JACK client: opens it, registers its MIDI and audio ports, serves them from
 * the process callback and copes with a server that goes away. OpenBare makes an active client;
 * Open adds named MIDI ports to one, while Shared hands a single one to many users and counts
 * them. Process itself takes no lock and reads the ports and the processor from atomics, so other
 * threads store their changes there and use AwaitCycle to let a cycle that may hold the old state
 * end.
 */
#include "drivers/jack/JackClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/midi/MidiSystem.h"
#include "drivers/jack/JackComplaint.h"

namespace varnock {

namespace {

constexpr const char* kNoServer = "No JACK server running";
// A cycle that has not ended in this long is not waited for any more: the
// server has stalled, and its process thread with it.
constexpr auto kCycleWaitLimit = std::chrono::seconds(2);

// The process's clients come and go one at a time, and every client of
// the process is known here: after the server has shut down, libjack frees
// every client left from before as soon as the process opens another one,
// and those must then not be closed a second time.
std::mutex& ClientLifeLock() {
    static std::mutex lock;
    return lock;
}

std::vector<JackClient*>& LiveClients() {
    static std::vector<JackClient*> clients;
    return clients;
}

// The process's shared client, under the registry's lock, which is held
// across opening and closing one, so that one is never opened while the
// one before is still closing.
std::mutex& SharedLock() {
    static std::mutex lock;
    return lock;
}

std::string RefusalOf(jack_status_t status) {
    if ((status & JackServerFailed) != 0) {
        return kNoServer;
    }
    return JackComplaint("The JACK server refused the client");
}

void AddPorts(jack_client_t* client, const char* type, unsigned long flags,
              std::vector<std::string>& names) {
    // libjack gives a null-ended array, or null when nothing matches; the loop takes either. The
    // array belongs to the caller and is freed with jack_free, the names having been copied.
    const char** ports = jack_get_ports(client, nullptr, type, flags);
    for (const char** port = ports; port != nullptr && *port != nullptr; ++port) {
        names.emplace_back(*port);
    }
    jack_free(static_cast<void*>(ports));
}

} // namespace

std::unique_ptr<JackClient> JackClient::OpenBare(const std::string& name, int& code,
                                                 std::string* failure) {
    SilenceJack();
    // Declared outside the locked block: on a failed opening the guard goes first, and the
    // destructor of self can then take ClientLifeLock without waiting for its own thread.
    std::unique_ptr<JackClient> self(new JackClient());
    jack_status_t status{};
    {
        // Held over the sweep, the opening and the new entry, so that no client joins or leaves
        // the list in between.
        const std::lock_guard guard(ClientLifeLock());
        std::vector<JackClient*>& live = LiveClients();
        if (std::any_of(live.begin(), live.end(), [](const JackClient* c) { return c->Gone(); })) {
            // One client gone means that the server is gone for all of them. Their pointers are
            // cleared before the opening below lets libjack free what they point to, and their
            // destructors then skip the close.
            for (JackClient* c : live) {
                c->client_ = nullptr;
            }
            live.clear();
        }
        ClearJackComplaint();
        self->client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (self->client_ == nullptr) {
            code = MidiError::kNoDriver;
            if (failure != nullptr) {
                *failure = RefusalOf(status);
            }
            return nullptr;
        }
        live.push_back(self.get());
    }
    // The server may change a name that is already in use, so the one it gave is kept; full port
    // names are built from it.
    self->name_ = jack_get_client_name(self->client_);
    self->sampleRate_ = jack_get_sample_rate(self->client_);
    // JACK takes these callbacks only while the client is inactive, so jack_activate comes last.
    // They keep the raw address of self, which stays the same when the unique_ptr is handed on.
    jack_on_info_shutdown(self->client_, &JackClient::ShutDown, self.get());
    if (jack_set_process_callback(self->client_, &JackClient::Process, self.get()) != 0 ||
        jack_set_port_registration_callback(self->client_, &JackClient::PortRegistered,
                                            self.get()) != 0 ||
        jack_activate(self->client_) != 0) {
        code = MidiError::kNoDriver;
        return nullptr;
    }
    code = MidiError::kNoError;
    return self;
}

std::unique_ptr<JackClient> JackClient::Open(JackClientOptions options, int& code,
                                             std::string* failure) {
    std::unique_ptr<JackClient> self = OpenBare(options.clientName, code, failure);
    if (!self) {
        return nullptr;
    }
    self->receiver_ = std::move(options.receiver);
    const std::lock_guard lock(self->portsMutex_);
    if (!options.inputPort.empty()) {
        self->input_ = self->AddMidiPort(options.inputPort, true);
    }
    if (!options.outputPort.empty()) {
        self->output_ = self->AddMidiPort(options.outputPort, false);
    }
    // An empty name asks for no port and is no failure. A port that was asked for but not given
    // fails the whole opening, and self closes the client as it goes.
    if ((!options.inputPort.empty() && self->input_ == nullptr) ||
        (!options.outputPort.empty() && self->output_ == nullptr)) {
        code = MidiError::kNoMemory;
        return nullptr;
    }
    if (self->input_ != nullptr) {
        self->input_->Listen(&self->receiver_);
    }
    return self;
}

// The registry's use ends as the process does: a client left open at the
// exit is dropped by the server only after a time-out, for which a
// synchronous server holds up every other client.
struct JackClient::Registry {
    JackClient* client = nullptr;
    ~Registry() {
        if (client != nullptr) {
            Release(client);
        }
    }
};

// The deleter of every shared_ptr that Shared gives out: it takes back one use, and the last one
// deletes the client. The lock is kept through the delete, so a call to Shared waits until the old
// client is closed. A caller must not hold SharedLock already.
void JackClient::Release(JackClient* client) {
    const std::lock_guard guard(SharedLock());
    if (--client->sharedUsers_ == 0) {
        delete client;
    }
}

// The name counts only when a client has to be opened; a living one is returned under the name it
// has. If opening fails, a client that has gone stays in the registry, and the next call tries
// again.
std::shared_ptr<JackClient> JackClient::Shared(const std::string& clientName, int& code,
                                               std::string* failure) {
    // The registry holds a use of its own: the client stays until its server
    // goes, however its users come and go.
    const std::lock_guard guard(SharedLock());
    static Registry registry;
    JackClient*& shared = registry.client;
    if (shared == nullptr || shared->Gone()) {
        std::unique_ptr<JackClient> fresh = OpenBare(clientName, code, failure);
        if (!fresh) {
            return nullptr;
        }
        // Counted down by hand, because Release would wait for the lock held here. Users of the
        // old client keep it until the last of them lets go.
        if (shared != nullptr && --shared->sharedUsers_ == 0) {
            delete shared;
        }
        shared = fresh.release();
        // This use is the registry's and the next one the caller's: a fresh client leaves with 2,
        // and 1 remains after that caller has let go.
        shared->sharedUsers_ = 1;
    }
    ++shared->sharedUsers_;
    code = MidiError::kNoError;
    return {shared, &JackClient::Release};
}

int JackClient::ListPorts(const std::string& clientName, std::vector<std::string>& sources,
                          std::vector<std::string>& destinations) {
    int code = 0;
    // This use ends with the function, but the registry's own keeps the client open for the next
    // listing. Without a client both lists stay as they were.
    const std::shared_ptr<JackClient> client = Shared(clientName, code);
    if (client) {
        client->ListMidiPorts(sources, destinations);
    }
    return code;
}

JackClient::~JackClient() {
    const std::lock_guard guard(ClientLifeLock());
    // Taken out under the lock, so that the sweep in OpenBare never meets a freed client.
    std::erase(LiveClients(), this);
    // The process thread is gone before the ports are freed. After a
    // shutdown libjack's own clean-up frees the client at the process's next
    // open, and closing it here corrupts the heap.
    if (client_ != nullptr && !Gone()) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

void JackClient::ListMidiPorts(std::vector<std::string>& sources,
                               std::vector<std::string>& destinations) const {
    if (Gone()) {
        return;
    }
    // JACK names the direction from the port's side: a port that puts data out is a source for us,
    // one that takes data in a destination.
    AddPorts(client_, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, sources);
    AddPorts(client_, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, destinations);
}

std::vector<std::string> JackClient::PlaybackPorts() const {
    std::vector<std::string> ports;
    if (!Gone()) {
        AddPorts(client_, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput, ports);
    }
    return ports;
}

// Prefers a port of the right direction that was given back, because AddMidiPort refuses new ones
// once kMaxMidiPorts is reached.
JackMidiPort* JackClient::TakeMidiPort(bool input, const Receiver* receiver, int& code) {
    if (Gone()) {
        code = MidiError::kNoDevice;
        return nullptr;
    }
    const std::lock_guard lock(portsMutex_);
    const auto reused = std::find_if(
        free_.begin(), free_.end(), [input](const JackMidiPort* p) { return p->Input() == input; });
    JackMidiPort* port = nullptr;
    if (reused != free_.end()) {
        port = *reused;
        free_.erase(reused);
    } else {
        port = AddMidiPort(FreePortName(input ? "in" : "out"), input);
    }
    if (port == nullptr) {
        code = MidiError::kNoMemory;
        return nullptr;
    }
    port->Listen(receiver);
    code = MidiError::kNoError;
    return port;
}

// The port joins the free list only after Disconnect has succeeded. AwaitCycle goes along as a
// function because the count of cycles is kept here, and portsMutex_ is taken afterwards so that
// nobody waits for it through a cycle.
void JackClient::GiveBack(JackMidiPort* port) {
    // A port that keeps something of its last user is not handed out again.
    if (port == nullptr || Gone() || !port->Disconnect([this] { AwaitCycle(); })) {
        return;
    }
    const std::lock_guard lock(portsMutex_);
    free_.push_back(port);
}

jack_port_t* JackClient::AudioOutputPort(const std::string& name) {
    if (Gone()) {
        return nullptr;
    }
    const std::lock_guard lock(portsMutex_);
    // A new name enters the map as null, so a refused registration is tried again at the next
    // call. A name registered before gives the same port.
    jack_port_t*& port = audioPorts_[name];
    if (port == nullptr) {
        // Guards requests to the server, and AddMidiPort passes the same mutex to the MIDI ports.
        // It is taken after portsMutex_; the opposite order elsewhere could leave two threads
        // waiting for each other.
        const std::lock_guard requests(requestMutex_);
        port =
            jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    return port;
}

void JackClient::DisconnectPort(jack_port_t* port) {
    if (port != nullptr && !Gone()) {
        const std::lock_guard requests(requestMutex_);
        jack_port_disconnect(client_, port);
    }
}

int JackClient::Connect(const std::string& source, const std::string& destination,
                        std::string& failure) {
    failure.clear();
    if (Gone()) {
        failure = kNoServer;
        return MidiError::kNoDevice;
    }
    const std::lock_guard requests(requestMutex_);
    ClearJackComplaint();
    const int result = jack_connect(client_, source.c_str(), destination.c_str());
    // EEXIST means that the ports are connected already, which is what was asked for.
    if (result != 0 && result != EEXIST) {
        failure = JackComplaint("The JACK server refused the connection");
        return MidiError::kBadDeviceId;
    }
    return MidiError::kNoError;
}

void JackClient::SetProcessor(JackProcessor* processor) {
    // The store comes before the wait: later cycles see the new processor, and only one already
    // running can still be inside the old. The wait gives up at its limit.
    processor_.store(processor);
    AwaitCycle();
}

int JackClient::Watch(std::function<void()> changed) {
    const std::lock_guard lock(watchMutex_);
    watchers_.emplace(nextWatch_, std::move(changed));
    return nextWatch_++;
}

void JackClient::Unwatch(int id) {
    const std::lock_guard lock(watchMutex_);
    watchers_.erase(id);
}

std::string JackClient::InputName() const {
    return input_ != nullptr ? input_->Name() : "";
}

std::string JackClient::OutputName() const {
    return output_ != nullptr ? output_->Name() : "";
}

// Needs the input port that Open makes when given a name for it. A client from Shared has none,
// and gets kInvalidHandle.
int JackClient::ConnectFrom(const std::string& source) {
    connectFailure_.clear();
    return input_ != nullptr ? ConnectPort(*input_, source, connectFailure_)
                             : MidiError::kInvalidHandle;
}

int JackClient::ConnectTo(const std::string& destination) {
    connectFailure_.clear();
    return output_ != nullptr ? ConnectPort(*output_, destination, connectFailure_)
                              : MidiError::kInvalidHandle;
}

int JackClient::ConnectPort(JackMidiPort& port, const std::string& other, std::string& failure) {
    if (Gone()) {
        failure = kNoServer;
        return MidiError::kNoDevice;
    }
    const int code = port.Connect(other);
    failure = port.ConnectFailure();
    return code;
}

int JackClient::Send(std::span<const std::uint8_t> message) {
    if (output_ == nullptr) {
        return MidiError::kInvalidHandle;
    }
    // Nothing drains the port once the server has gone.
    return Gone() ? MidiError::kNoDevice : output_->Send(message);
}

// The caller holds portsMutex_, as Open and TakeMidiPort do, since the count is read here and
// raised later.
JackMidiPort* JackClient::AddMidiPort(const std::string& name, bool input) {
    const std::size_t count = portCount_.load();
    if (count == kMaxMidiPorts) {
        return nullptr;
    }
    std::unique_ptr<JackMidiPort> port =
        JackMidiPort::Register(client_, requestMutex_, name, input);
    if (!port) {
        return nullptr;
    }
    JackMidiPort* added = port.get();
    owned_.push_back(std::move(port));
    // The slot is filled before the count rises, because the process thread reads the count first.
    // With 3 ports the new one goes into slot 3, and only the count of 4 lets the loop reach it.
    ports_[count].store(added);
    portCount_.store(count + 1);
    return added;
}

// Tries the bare name, then adds numbers from 2: with "in" and "in_2" taken it gives "in_3". Audio
// ports are looked up by short name and MIDI ports by full name, as each kind is kept. The caller
// holds portsMutex_.
std::string JackClient::FreePortName(const std::string& base) const {
    const auto taken = [this](const std::string& name) {
        const std::string full = name_ + ":" + name;
        return audioPorts_.contains(name) ||
               std::any_of(owned_.begin(), owned_.end(),
                           [&full](const auto& port) { return port->Name() == full; });
    };
    std::string name = base;
    for (int k = 2; taken(name); ++k) {
        name = base + "_" + std::to_string(k);
    }
    return name;
}

int JackClient::Process(jack_nframes_t frames, void* self) {
    auto& client = *static_cast<JackClient*>(self);
    // Raised before the ports and the processor are read: a thread that has stored a change and
    // then finds the flag down knows that the next cycle will see it.
    client.inCycle_.store(true);
    const std::size_t count = client.portCount_.load();
    for (std::size_t i = 0; i < count; ++i) {
        client.ports_[i].load()->Process(frames);
    }
    if (JackProcessor* processor = client.processor_.load()) {
        processor->Process(frames);
    }
    client.inCycle_.store(false);
    client.cycles_.fetch_add(1);
    return 0;
}

// Waits for the cycle under way, if there is one. The count is read before the flag, so if that
// cycle ends and another starts between the two reads, the count has moved and the loop ends at
// once. With 7 counted and one running, it returns when the count is 8, when the server goes or at
// the limit. The process thread must not call it, as it would wait for itself.
void JackClient::AwaitCycle() const {
    const std::uint64_t before = cycles_.load();
    if (!inCycle_.load()) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kCycleWaitLimit;
    while (cycles_.load() == before && !Gone() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void JackClient::PortRegistered(jack_port_id_t, int, void* self) {
    static_cast<JackClient*>(self)->Notify();
}

void JackClient::ShutDown(jack_status_t, const char*, void* self) {
    auto& client = *static_cast<JackClient*>(self);
    // Set before the watchers run, so that they find the client gone when they ask. It also ends a
    // wait in AwaitCycle, whose cycle may never finish.
    client.gone_.store(true);
    client.Notify();
}

void JackClient::Notify() {
    // Held while the watchers run, so Unwatch on another thread waits for the round to end, and
    // its function is not called after it returns.
    const std::lock_guard lock(watchMutex_);
    for (const auto& [id, changed] : watchers_) {
        changed();
    }
}

} // namespace varnock
