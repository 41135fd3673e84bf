/*
 * Presents a JACK server's MIDI ports as devices through the process's shared client. Listing and
 * opening both go through Client(), which replaces a client whose server has gone and moves the
 * watch to the new one. An opened device is a JackPort with its own reference to its client, so it
 * keeps the old one when Client() moves on. Shutdown news comes in on a libjack thread, so
 * lostMutex_ guards lost_ and lostTold_.
 */
#include "drivers/jack/JackMidiSystem.h"

#include "drivers/jack/JackClient.h"

#include <utility>

namespace varnock {

namespace {

// One port of the client, connected to the device, as an input or an
// output; the client stays while the port is open.
class JackPort : public MidiInput, public MidiOutput {
  public:
    JackPort(std::shared_ptr<JackClient> client, JackMidiPort::Receiver receiver)
        : client_(std::move(client)), receiver_(std::move(receiver)) {}
    // The process thread holds the address of receiver_, so the port goes back before the members
    // are destroyed.
    ~JackPort() override { client_->GiveBack(port_); }
    JackPort(const JackPort&) = delete;
    JackPort& operator=(const JackPort&) = delete;

    // A MidiError code; reason says why it failed.
    int Open(bool input, const std::string& device, std::string& reason) {
        int code = 0;
        port_ = client_->TakeMidiPort(input, input ? &receiver_ : nullptr, code);
        return port_ != nullptr ? client_->ConnectPort(*port_, device, reason) : code;
    }
    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        if (client_->Gone()) {
            return MidiError::kNoDevice; // nothing drains the port any more
        }
        return static_cast<MidiError::Code>(port_->Send(message));
    }

  private:
    std::shared_ptr<JackClient> client_;
    const JackMidiPort::Receiver receiver_;
    JackMidiPort* port_ = nullptr;
};

template <typename Port>
OpenedPort<Port> OpenConnected(std::shared_ptr<JackClient> client, JackMidiPort::Receiver receiver,
                               const std::string& device) {
    if (!client) {
        return OpenedPort<Port>::Failed(MidiError::kNoDriver, "No JACK server running");
    }
    // Read before receiver is moved from: a callable one makes an input, an empty one an output.
    const bool input = static_cast<bool>(receiver);
    auto port = std::make_unique<JackPort>(std::move(client), std::move(receiver));
    OpenedPort<Port> opened;
    opened.code = static_cast<MidiError::Code>(port->Open(input, device, opened.reason));
    // On failure port stays here and its destructor gives the JACK port back; the caller gets only
    // code and reason.
    if (opened.code == MidiError::kNoError) {
        opened.port = std::move(port);
    }
    return opened;
}

} // namespace

JackMidiSystem::JackMidiSystem(std::string clientName) : clientName_(std::move(clientName)) {
    Refresh();
}

JackMidiSystem::~JackMidiSystem() {
    if (client_) {
        client_->Unwatch(watch_);
    }
}

std::shared_ptr<JackClient> JackMidiSystem::Client() {
    if (!client_ || client_->Gone()) {
        if (client_) {
            client_->Unwatch(watch_);
        }
        int code = 0;
        client_ = JackClient::Shared(clientName_, code);
        if (client_) {
            {
                const std::lock_guard lock(lostMutex_);
                // Cleared before Watch, so that a shutdown right after it is still told.
                lostTold_ = false;
            }
            // Also called when ports come and go, hence the Gone check. The raw pointer keeps the
            // client from owning itself through its own watcher.
            watch_ = client_->Watch([this, client = client_.get()] {
                if (client->Gone()) {
                    ServerShutDown();
                }
            });
        }
    }
    return client_;
}

void JackMidiSystem::WatchServer(const ServerLost& lost) {
    const std::lock_guard lock(lostMutex_);
    lost_ = lost;
}

void JackMidiSystem::ServerShutDown() {
    const std::lock_guard lock(lostMutex_);
    // Marks the loss as told even with no handler set. lost_ runs under lostMutex_, so it must not
    // call WatchServer.
    if (!std::exchange(lostTold_, true) && lost_) {
        lost_(kJackServerShutDown);
    }
}

// What sends into JACK is an input device here, what receives an output.
void JackMidiSystem::ListPorts(std::vector<std::string>& inputs,
                               std::vector<std::string>& outputs) {
    unavailable_.clear();
    if (const std::shared_ptr<JackClient> client = Client()) {
        client->ListMidiPorts(inputs, outputs);
    } else {
        unavailable_.push_back("no JACK server running");
    }
}

OpenedPort<MidiInput> JackMidiSystem::OpenInputPort(const std::string& name,
                                                    MidiInputDriver& input) {
    // input is captured by reference and must outlive the opened port.
    return OpenConnected<MidiInput>(
        Client(),
        [&input](const std::uint8_t* bytes, std::size_t length) { input.Receive(bytes, length); },
        name);
}

OpenedPort<MidiOutput> JackMidiSystem::OpenOutputPort(const std::string& name) {
    return OpenConnected<MidiOutput>(Client(), {}, name);
}

} // namespace varnock
