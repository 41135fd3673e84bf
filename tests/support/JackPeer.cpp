/*
 * Passes messages from JACK's callback through a queue to one worker, which runs the handler. The
 * mutex guards the queue and both flags; wake_ signals a message or the stop, idle_ a finished
 * message.
 */
#include "tests/support/JackPeer.h"

#include "tests/support/FindDevice.h"

#include <stdexcept>

namespace varnock::testsupport {

JackPeer::JackPeer(const std::string& client, Handler handler) : handler_(std::move(handler)) {
    int code = 0;
    client_ = JackClient::Open(
        {client, "in", "out",
         [this](const std::uint8_t* bytes, std::size_t length) { Heard(bytes, length); }},
        code);
    if (!client_) {
        throw std::runtime_error("no JACK client for the peer (" + std::to_string(code) + ")");
    }
    // Started after the client is open, so the handler can use Send at once and a failed open
    // leaves no thread to join.
    worker_ = std::thread([this] { Run(); });
}

JackPeer::~JackPeer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

int JackPeer::Send(const Bytes& bytes) {
    return client_->Send(bytes);
}

bool JackPeer::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // busy_ covers a message already off the queue whose handler is still running.
    return idle_.wait_for(lock, timeout, [this] { return heard_.empty() && !busy_; });
}

int JackPeer::Device(MidiSystem& system, bool input) const {
    // The peer's output is what the system under test reads as an input, hence the swap.
    const std::string port = input ? client_->OutputName() : client_->InputName();
    return FindDevice(system, input, [&](const std::string& name) { return name == port; });
}

void JackPeer::Heard(const std::uint8_t* bytes, std::size_t length) {
    {
        std::lock_guard lock(mutex_);
        heard_.emplace_back(bytes, bytes + length);
    }
    wake_.notify_one();
}

void JackPeer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !heard_.empty(); });
        // Stopping comes before the queue: messages not yet begun are dropped.
        if (stop_) {
            return;
        }
        const Bytes message = std::move(heard_.front());
        heard_.pop_front();
        busy_ = true;
        // Released so that Heard can queue more while the handler runs.
        lock.unlock();
        handler_(message, *this);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace varnock::testsupport
