#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/midi/MidiSystem.h"
#include "drivers/jack/JackClient.h"

namespace varnock::testing {

// A MIDI peer on a JACK client of its own, with an "in" and an "out" port.
// Every event it hears goes, in order, to the handler on a worker thread,
// so the handler may answer with Send without holding up JACK's thread.
class JackPeer {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Handler = std::function<void(const Bytes& message, JackPeer& peer)>;

    // Throws when the client cannot be opened.
    JackPeer(const std::string& client, Handler handler);
    ~JackPeer();
    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;

    // A MidiError code.
    int Send(const Bytes& bytes);
    // True once every message heard so far has been handled.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // The device of system that is the peer's "out" port (input true) or
    // its "in" port; -1 when system does not list it.
    int Device(MidiSystem& system, bool input) const;

  private:
    void Heard(const std::uint8_t* bytes, std::size_t length);
    void Run();

    // Everything JACK's thread touches comes before the client, so that it
    // is still there until the client has been closed.
    Handler handler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Bytes> heard_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
    std::unique_ptr<JackClient> client_;
};

} // namespace varnock::testing
