#include "tests/support/JackPeer.h"

namespace varnock::testsupport {

JackPeer::JackPeer(const std::string& client, Handler handler)
    : handler_(std::move(handler)), in_(RtMidi::UNIX_JACK, client),
      out_(RtMidi::UNIX_JACK, client) {
    in_.ignoreTypes(false, true, true);
    in_.setCallback(&JackPeer::Heard, this);
    in_.openVirtualPort("in");
    out_.openVirtualPort("out");
    worker_ = std::thread([this] { Run(); });
}

JackPeer::~JackPeer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
    in_.closePort();
}

void JackPeer::Send(const Bytes& bytes) {
    std::lock_guard lock(sendMutex_);
    out_.sendMessage(bytes.data(), bytes.size());
}

bool JackPeer::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return heard_.empty() && !busy_; });
}

void JackPeer::Heard(double, std::vector<unsigned char>* message, void* self) {
    auto* peer = static_cast<JackPeer*>(self);
    {
        std::lock_guard lock(peer->mutex_);
        peer->heard_.emplace_back(message->begin(), message->end());
    }
    peer->wake_.notify_one();
}

void JackPeer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !heard_.empty(); });
        if (stop_) {
            return;
        }
        const Bytes message = std::move(heard_.front());
        heard_.pop_front();
        busy_ = true;
        lock.unlock();
        handler_(message, *this);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace varnock::testsupport
