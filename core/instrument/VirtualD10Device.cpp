#include "core/instrument/VirtualD10Device.h"

#include <algorithm>

namespace varnock {

VirtualD10Device::VirtualD10Device(const VirtualD10Options& options, WireTiming timing, Sink sink,
                                   Log log)
    : instrument_(options), timing_(timing), sink_(std::move(sink)), log_(std::move(log)),
      thread_([this] { Run(); }) {}

VirtualD10Device::~VirtualD10Device() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    thread_.join();
}

void VirtualD10Device::Post(std::vector<std::uint8_t> message) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({std::move(message), std::chrono::steady_clock::now()});
    }
    queueChanged_.notify_all();
}

void VirtualD10Device::WaitIdle() {
    std::unique_lock lock(queueMutex_);
    queueChanged_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::chrono::microseconds VirtualD10Device::WireTime(std::size_t bytes) {
    return kMidiByteTime * static_cast<long>(bytes);
}

void VirtualD10Device::Run() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        const Pending pending = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        Take(pending);
        lock.lock();
        busy_ = false;
        queueChanged_.notify_all();
    }
}

bool VirtualD10Device::SleepUntil(TimePoint when) {
    std::unique_lock lock(queueMutex_);
    return !queueChanged_.wait_until(lock, when, [this] { return stopping_; });
}

void VirtualD10Device::Take(const Pending& pending) {
    TimePoint received = pending.arrived;
    if (timing_.enabled) {
        received = std::max(received, inputFree_) + WireTime(pending.bytes.size());
        inputFree_ = received;
        if (!SleepUntil(received)) {
            return;
        }
    }
    taken_.fetch_add(1, std::memory_order_relaxed);
    if (log_) {
        log_(true, pending.bytes);
    }
    const std::vector<VirtualD10::Message> replies =
        With([&](VirtualD10& instrument) { return instrument.Receive(pending.bytes); });
    for (const VirtualD10::Message& reply : replies) {
        if (timing_.enabled) {
            const TimePoint start = std::max(received + timing_.replyLatency, outputFree_);
            outputFree_ = start + WireTime(reply.size());
            if (!SleepUntil(outputFree_)) {
                return;
            }
        }
        sink_(reply);
        if (log_) {
            log_(false, reply);
        }
    }
}

} // namespace varnock
