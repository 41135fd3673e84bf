#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <jack/jack.h>

#include "drivers/jack/JackMidiPort.h"

namespace varnock {

// Why every port of a client stopped working at once.
constexpr const char* kJackServerShutDown = "the JACK server has shut down";

// What a JackClient opened with Open is made with. An empty port name: no
// port that way.
struct JackClientOptions {
    using Receiver = JackMidiPort::Receiver;

    std::string clientName;
    std::string inputPort;
    std::string outputPort;
    Receiver receiver;
};

// Work the process thread does each cycle beside the MIDI ports (the audio
// output's rendering). No lock, no allocation.
class JackProcessor {
  public:
    virtual void Process(jack_nframes_t frames) = 0;

  protected:
    ~JackProcessor() = default;
};

// One client of a running JACK server, carrying MIDI ports, audio output
// ports and one processor. It never starts a server.
//
// A program has one: Shared gives every part of it the same client, which
// stays open until its server goes away. libjack cancels a client's
// notification thread when the client closes, and when that thread is just
// then handling news of another client it leaves a lock of libjack's held
// for good, after which every client of the process hangs; clients that
// come and go beside each other in one process are what brings that about.
class JackClient {
  public:
    using Receiver = JackMidiPort::Receiver;

    // A client of its own with the options' ports. Null with a MidiError
    // code when there is no server or it refuses; failure, when given, then
    // says why in JACK's terms.
    static std::unique_ptr<JackClient> Open(JackClientOptions options, int& code,
                                            std::string* failure = nullptr);
    // The process's client, opened as clientName when none is open or the
    // one there was lost its server; failures as with Open.
    static std::shared_ptr<JackClient> Shared(const std::string& clientName, int& code,
                                              std::string* failure = nullptr);
    // The server's MIDI ports through the process's client. A MidiError code.
    static int ListPorts(const std::string& clientName, std::vector<std::string>& sources,
                         std::vector<std::string>& destinations);

    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // As JACK named the client.
    const std::string& Name() const { return name_; }
    // True once the server has shut down under the client.
    bool Gone() const { return gone_.load(); }
    double SampleRate() const { return sampleRate_; }
    // The full names of the server's MIDI ports that send (sources) and
    // that receive (destinations).
    void ListMidiPorts(std::vector<std::string>& sources,
                       std::vector<std::string>& destinations) const;
    // The system's playback ports, in the server's order.
    std::vector<std::string> PlaybackPorts() const;

    // A MIDI port of this client for one user (named like "in", "in_2"),
    // hearing through receiver when it is an input; null with a MidiError
    // code when none can be made. Give it back when done.
    JackMidiPort* TakeMidiPort(bool input, const Receiver* receiver, int& code);
    // Connects port to other as JackMidiPort::Connect does; failure says
    // why it did not.
    int ConnectPort(JackMidiPort& port, const std::string& other, std::string& failure);
    // Disconnects port and keeps it for the next user; once it returns,
    // its receiver is not called any more.
    void GiveBack(JackMidiPort* port);

    // The audio output port of that name, registered on the first ask;
    // null when JACK refuses it.
    jack_port_t* AudioOutputPort(const std::string& name);
    // Drops every connection of an audio port.
    void DisconnectPort(jack_port_t* port);
    // A MidiError code; failure says why JACK refused.
    int Connect(const std::string& source, const std::string& destination, std::string& failure);
    // The processor the process thread runs from now on; null for none.
    // Once it returns, the one before is not called any more.
    void SetProcessor(JackProcessor* processor);

    // changed runs on a thread of libjack's whenever a port of the server
    // comes or goes and when the server shuts down; it must be quick and
    // must not call back into the client. The id is for Unwatch, after
    // which changed is not called any more.
    int Watch(std::function<void()> changed);
    void Unwatch(int id);

    // The ports given with Open: their full names, empty without.
    std::string InputName() const;
    std::string OutputName() const;
    // Connects the port given with Open; kInvalidHandle without it.
    int ConnectFrom(const std::string& source);
    int ConnectTo(const std::string& destination);
    // Why the last ConnectFrom or ConnectTo failed.
    const std::string& ConnectFailure() const { return connectFailure_; }
    // Through the output port given with Open; kNoDevice once the server has gone.
    int Send(std::span<const std::uint8_t> message);

  private:
    static constexpr std::size_t kMaxMidiPorts = 64;

    struct Registry;

    JackClient() = default;
    // Ends one use of the shared client; the last closes it.
    static void Release(JackClient* client);
    static std::unique_ptr<JackClient> OpenBare(const std::string& name, int& code,
                                                std::string* failure);
    static int Process(jack_nframes_t frames, void* self);
    static void PortRegistered(jack_port_id_t port, int registered, void* self);
    static void ShutDown(jack_status_t code, const char* reason, void* self);
    // Under portsMutex_ (or before anyone else has the client).
    JackMidiPort* AddMidiPort(const std::string& name, bool input);
    void Notify();
    // Returns once a process cycle that may have begun before the call is over.
    void AwaitCycle() const;
    std::string FreePortName(const std::string& base) const;

    jack_client_t* client_ = nullptr;
    std::string name_;
    double sampleRate_ = 0;
    std::atomic<bool> gone_{false};
    // The process thread's view: ports are only ever added, before the count grows.
    std::array<std::atomic<JackMidiPort*>, kMaxMidiPorts> ports_{};
    std::atomic<std::size_t> portCount_{0};
    std::atomic<JackProcessor*> processor_{nullptr};
    std::atomic<bool> inCycle_{false};
    std::atomic<std::uint64_t> cycles_{0};

    // libjack sends a client's requests down one socket with no lock of its
    // own: two threads asking at once garble them and the server drops the
    // client.
    std::mutex requestMutex_;
    std::mutex portsMutex_; // taking, giving back, registering
    std::vector<std::unique_ptr<JackMidiPort>> owned_;
    std::vector<JackMidiPort*> free_;
    std::map<std::string, jack_port_t*> audioPorts_;

    std::mutex watchMutex_;
    std::map<int, std::function<void()>> watchers_;
    int nextWatch_ = 1;

    // What Open was given.
    Receiver receiver_;
    JackMidiPort* input_ = nullptr;
    JackMidiPort* output_ = nullptr;
    std::string connectFailure_;
    int sharedUsers_ = 0; // under the shared registry's lock
};

} // namespace varnock
