#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <jack/jack.h>
#include <jack/ringbuffer.h>

namespace varnock {

// What a JackClient is made with. An empty port name: no port that way.
struct JackClientOptions {
    // Runs on JACK's process thread with the bytes of each event, as it comes.
    using Receiver = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

    std::string clientName;
    std::string inputPort;
    std::string outputPort;
    Receiver receiver;
    // Runs once, on a thread of libjack's, when the server shuts down under
    // the client: from then on nothing passes its ports.
    std::function<void(const std::string& why)> shutdown = {};
};

// One client of a running JACK server with at most one MIDI port each way.
// It never starts a server. Its life is open, register, activate, then
// deactivate before close: its ports are never unregistered while JACK's
// process thread may walk them. Output goes through a lock-free ring that
// the process thread drains; a message larger than one event can carry
// leaves in consecutive events. What is sent while the output port has no
// connection is lost, as on a cable plugged in nowhere.
class JackClient {
  public:
    // Null with a MidiError code when there is no server or it refuses;
    // failure, when given, then says why in JACK's terms.
    static std::unique_ptr<JackClient> Open(JackClientOptions options, int& code,
                                            std::string* failure = nullptr);
    // The full names of the server's MIDI ports that send (sources) and
    // that receive (destinations). A MidiError code.
    static int ListPorts(const std::string& clientName, std::vector<std::string>& sources,
                         std::vector<std::string>& destinations);

    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Full port names ("client:port"); empty without that port.
    std::string InputName() const;
    std::string OutputName() const;
    // A MidiError code; kBadDeviceId when the other port is not there.
    // Returns once the connection carries messages.
    int ConnectFrom(const std::string& source);
    int ConnectTo(const std::string& destination);
    // Why the last connection failed; empty once one succeeds.
    const std::string& ConnectFailure() const { return connectFailure_; }

    // Queues a whole message; any thread. kNotReady while the ring has no
    // room for it, kInvalidParam when it never will.
    int Send(std::span<const std::uint8_t> message);

  private:
    explicit JackClient(JackClientOptions options);
    // A client of libjack's, kept as owner's own when owner is given.
    static jack_client_t* OpenHandle(const std::string& name, jack_status_t* status,
                                     JackClient* owner);
    static int Process(jack_nframes_t frames, void* self);
    static void ShutDown(jack_status_t code, const char* reason, void* self);
    void TakeInput(jack_nframes_t frames);
    void DrainOutput(jack_nframes_t frames);
    void DiscardOutput();
    bool NextMessage();
    int Connect(const std::string& source, const std::string& destination,
                const std::atomic<int>& links);

    const JackClientOptions options_;
    jack_ringbuffer_t* ring_ = nullptr;
    std::mutex sendMutex_;
    std::size_t unsent_ = 0; // bytes of the message being sent; process thread only
    // Connections of each port as the process thread last saw them.
    std::atomic<int> inputLinks_{0};
    std::atomic<int> outputLinks_{0};
    std::atomic<bool> serverGone_{false};
    jack_client_t* client_ = nullptr;
    jack_port_t* input_ = nullptr;
    jack_port_t* output_ = nullptr;
    std::string inputName_;
    std::string outputName_;
    std::string connectFailure_;
};

} // namespace varnock
