#pragma once

#include <RtMidi.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnock::testsupport {

// A MIDI peer on a JACK client of its own, with an "in" and an "out" port.
// Every message it hears goes, in order, to the handler on a worker thread,
// so the handler may answer with Send without holding up JACK's thread.
class JackPeer {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Handler = std::function<void(const Bytes& message, JackPeer& peer)>;

    JackPeer(const std::string& client, Handler handler);
    ~JackPeer();
    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;

    void Send(const Bytes& bytes);
    // True once every message heard so far has been handled.
    bool WaitIdle(std::chrono::milliseconds timeout);

  private:
    static void Heard(double, std::vector<unsigned char>* message, void* self);
    void Run();

    Handler handler_;
    RtMidiIn in_;
    RtMidiOut out_;
    std::mutex mutex_;
    std::mutex sendMutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Bytes> heard_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace varnock::testsupport
