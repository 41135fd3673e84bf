#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include <jack/jack.h>
#include <jack/ringbuffer.h>

namespace varnock {

// One MIDI port of a JackClient, registered once and kept for the client's
// life: a user takes it, connects it to one other port and gives it back,
// and the next user gets it again. libjack's own threads walk a client's
// port list while ports may be unregistered under them, so a port is never
// unregistered while its client runs.
//
// Output goes through a lock-free ring that the process thread drains; a
// message larger than one event can carry leaves in consecutive events.
// What is sent while the port has no connection is lost, as on a cable
// plugged in nowhere.
class JackMidiPort {
  public:
    // Runs on JACK's process thread with the bytes of each event, as it comes.
    using Receiver = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

    // Null when JACK refuses the port or there is no memory for its ring.
    // requests is held around every request to the server.
    static std::unique_ptr<JackMidiPort> Register(jack_client_t* client, std::mutex& requests,
                                                  const std::string& name, bool input);
    ~JackMidiPort();
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    bool Input() const { return input_; }
    // The full name ("client:port").
    const std::string& Name() const { return name_; }

    // For an input, other is the port it hears; for an output, the one it
    // plays into. A MidiError code; kBadDeviceId when other is not there.
    // Returns once the connection carries messages.
    int Connect(const std::string& other);
    // Why the last connection failed; empty once one succeeds.
    const std::string& ConnectFailure() const { return connectFailure_; }
    // Queues a whole message; any thread. kNotReady while the ring has no
    // room for it, kInvalidParam when it never will.
    int Send(std::span<const std::uint8_t> message);

    // The receiver of an input port from now on; null for none. Its owner
    // must outlive the port or set another first and wait for a cycle.
    void Listen(const Receiver* receiver) { receiver_.store(receiver); }
    // Drops every connection; true once nothing of the last user is left
    // in the ring. cycled waits until the process thread has gone round.
    bool Disconnect(const std::function<void()>& cycled);

    // On the process thread only.
    void Process(jack_nframes_t frames);

  private:
    JackMidiPort(jack_client_t* client, std::mutex& requests, jack_port_t* port, bool input);
    void TakeInput(jack_nframes_t frames);
    void DrainOutput(jack_nframes_t frames);
    void DiscardOutput();
    bool NextMessage();

    jack_client_t* client_;
    std::mutex& requests_;
    jack_port_t* port_;
    const bool input_;
    const std::string name_;
    jack_ringbuffer_t* ring_ = nullptr;
    std::mutex sendMutex_;
    std::size_t unsent_ = 0; // bytes of the message being sent; process thread only
    // Connections as the process thread last saw them, and its cycles.
    std::atomic<int> links_{0};
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<const Receiver*> receiver_{nullptr};
    std::string connectFailure_;
};

} // namespace varnock
