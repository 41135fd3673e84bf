#include "drivers/jack/JackMidiSystem.h"

#include "drivers/jack/JackClient.h"

#include <utility>

namespace varnock {

namespace {

// The client with its one port, as an input or an output.
class JackPort : public MidiInput, public MidiOutput {
  public:
    explicit JackPort(std::unique_ptr<JackClient> client) : client_(std::move(client)) {}
    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        return static_cast<MidiError::Code>(client_->Send(message));
    }

  private:
    std::unique_ptr<JackClient> client_;
};

// The client with its one port, connected to the device, as a Port; JACK's
// reason when it failed.
template <typename Port>
OpenedPort<Port> OpenConnected(const JackClientOptions& options, const std::string& device) {
    const bool input = !options.inputPort.empty();
    int code = 0;
    OpenedPort<Port> opened;
    std::unique_ptr<JackClient> client = JackClient::Open(options, code, &opened.reason);
    if (client) {
        code = input ? client->ConnectFrom(device) : client->ConnectTo(device);
        opened.reason = client->ConnectFailure();
    }
    opened.code = static_cast<MidiError::Code>(code);
    if (code == MidiError::kNoError) {
        opened.port = std::make_unique<JackPort>(std::move(client));
    }
    return opened;
}

} // namespace

JackMidiSystem::JackMidiSystem(std::string clientName) : clientName_(std::move(clientName)) {
    Refresh();
}

// What sends into JACK is an input device here, what receives an output.
void JackMidiSystem::ListPorts(std::vector<std::string>& inputs,
                               std::vector<std::string>& outputs) {
    unavailable_.clear();
    if (JackClient::ListPorts(clientName_, inputs, outputs) != MidiError::kNoError) {
        unavailable_.push_back("no JACK server running");
    }
}

OpenedPort<MidiInput> JackMidiSystem::OpenInputPort(const std::string& name,
                                                    MidiInputDriver& input) {
    return Opened(OpenConnected<MidiInput>(
        {clientName_, "in", "",
         [&input](const std::uint8_t* bytes, std::size_t length) { input.Receive(bytes, length); },
         [this](const std::string& why) { ServerShutDown(why); }},
        name));
}

OpenedPort<MidiOutput> JackMidiSystem::OpenOutputPort(const std::string& name) {
    return Opened(OpenConnected<MidiOutput>(
        {clientName_, "", "out", {}, [this](const std::string& why) { ServerShutDown(why); }},
        name));
}

void JackMidiSystem::WatchServer(const ServerLost& lost) {
    const std::lock_guard lock(lostMutex_);
    lost_ = lost;
}

void JackMidiSystem::ServerShutDown(const std::string& why) {
    const std::lock_guard lock(lostMutex_);
    if (!std::exchange(lostTold_, true) && lost_) {
        lost_(why);
    }
}

} // namespace varnock
