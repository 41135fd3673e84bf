/*
 * Offers the ports of a JACK server as MIDI devices, with a separate client for each opened port.
 * ListPorts gathers the device names; OpenInputPort and OpenOutputPort go through OpenConnected to
 * create and connect a client, and through Opened to wrap it as a port or report the failure.
 * Input bytes go straight from JACK's thread to the input driver.
 */
#include "drivers/jack/JackMidiSystem.h"

#include "core/midi/MidiSystem.h"
#include "drivers/jack/JackClient.h"

namespace varnock {

namespace {

// Owns its client, so destroying the port deactivates and closes it.
class JackPort : public StreamMidiSystem::Port {
  public:
    explicit JackPort(std::unique_ptr<JackClient> client) : client_(std::move(client)) {}
    int Send(const std::uint8_t* bytes, std::size_t length) override {
        return client_->Send({bytes, length});
    }

  private:
    std::unique_ptr<JackClient> client_;
};

// The client with its one port, connected to the device; null on
// failure, with JACK's reason in failure.
std::unique_ptr<JackClient> OpenConnected(JackClientOptions options, const std::string& device,
                                          int& code, std::string& failure) {
    // Taken before options is moved into Open, which may leave its strings empty.
    const bool input = !options.inputPort.empty();
    std::unique_ptr<JackClient> client = JackClient::Open(std::move(options), code, &failure);
    if (client) {
        code = input ? client->ConnectFrom(device) : client->ConnectTo(device);
        failure = client->ConnectFailure();
    }
    // A client that opened but could not be connected is closed here, as it is not handed on.
    return code == MidiError::kNoError ? std::move(client) : nullptr;
}

} // namespace

JackMidiSystem::JackMidiSystem(Clock& clock, std::string clientName)
    : StreamMidiSystem(clock), clientName_(std::move(clientName)) {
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

int JackMidiSystem::Opened(std::unique_ptr<JackClient> client, int code, std::string failure,
                           std::unique_ptr<Port>& port) {
    // On failure port is left as it was, and the reason goes to ExplainOpenFailure.
    if (client) {
        port = std::make_unique<JackPort>(std::move(client));
    } else {
        ExplainOpenFailure(std::move(failure));
    }
    return code;
}

int JackMidiSystem::OpenInputPort(const std::string& name, MidiInputDriver& input,
                                  std::unique_ptr<Port>& port) {
    int code = 0;
    std::string failure;
    // The receiver holds a reference to input and can run as soon as the client is active, even
    // before this call returns. The input must outlive the port.
    std::unique_ptr<JackClient> client = OpenConnected(
        {clientName_, "in", "",
         [&input](const std::uint8_t* bytes, std::size_t length) { input.Receive(bytes, length); }},
        name, code, failure);
    return Opened(std::move(client), code, failure, port);
}

int JackMidiSystem::OpenOutputPort(const std::string& name, std::unique_ptr<Port>& port) {
    int code = 0;
    std::string failure;
    std::unique_ptr<JackClient> client =
        OpenConnected({clientName_, "", "out", {}}, name, code, failure);
    return Opened(std::move(client), code, failure, port);
}

} // namespace varnock
