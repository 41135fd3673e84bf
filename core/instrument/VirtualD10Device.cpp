/*
 * Passes messages from posting threads to one instrument thread through a queue bounded in bytes,
 * and hands the answers to the sink. Post admits or drops a message; Run removes one at a time and
 * gives it to Take, which paces it, runs the instrument, calls the listeners and sends the
 * answers. The queue mutex guards the queue, its byte counts and the state flags, and is released
 * during Take so that posting can go on. Stop ends the thread first and then takes the leftovers
 * itself.
 */
#include "core/instrument/VirtualD10Device.h"

#include <algorithm>
#include <utility>

namespace varnock {

namespace {

constexpr std::uint8_t kExclusiveStatus = 0xF0;

bool IsExclusive(const std::vector<std::uint8_t>& message) {
    return !message.empty() && message.front() == kExclusiveStatus;
}

std::uint64_t Total(const DropCount& dropped) {
    return dropped.shortMessages + dropped.exclusive;
}

} // namespace

VirtualD10Device::VirtualD10Device(const VirtualD10Options& options, WireTiming timing, Sink sink,
                                   Log log, DropLog dropLog)
    : instrument_(options), timing_(timing), sink_(std::move(sink)), log_(std::move(log)),
      dropLog_(std::move(dropLog)), thread_([this] { Run(); }) {}

VirtualD10Device::~VirtualD10Device() {
    Stop();
}

void VirtualD10Device::Post(std::vector<std::uint8_t> message) {
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_ || !Admit(message)) {
            return;
        }
        // Counted before the move, which would leave message without its size.
        Queued(message, true);
        queue_.push_back({std::move(message), std::chrono::steady_clock::now()});
    }
    // Run, WaitIdle and SleepUntil share this condition variable, so waking just one waiter could
    // miss the one concerned.
    queueChanged_.notify_all();
}

bool VirtualD10Device::Admit(const std::vector<std::uint8_t>& message) {
    const std::size_t size = message.size();
    if (!IsExclusive(message)) {
        // With 510 short bytes queued, a 3-byte message would make 513 and is dropped, however few
        // exclusive bytes wait.
        if (shortBytes_ + size > kShortQueueBytes || queuedBytes_ + size > kQueueBytes) {
            ++dropped_.shortMessages;
            return false;
        }
        return true;
    }
    // Tests the exclusive bytes alone: if even removing every short message would not make room,
    // none is sacrificed.
    if (queuedBytes_ - shortBytes_ + size > kQueueBytes) {
        ++dropped_.exclusive;
        return false;
    }
    // Oldest short messages go first, just as many as needed. With 65,000 exclusive and 300 short
    // bytes queued, a 400-byte message removes 55 three-byte ones, leaving 65,535 of 65,536.
    for (auto it = queue_.begin(); queuedBytes_ + size > kQueueBytes && it != queue_.end();) {
        if (IsExclusive(it->bytes)) {
            ++it;
            continue;
        }
        Queued(it->bytes, false);
        ++dropped_.shortMessages;
        it = queue_.erase(it);
    }
    return true;
}

// Keeps the byte counts of the queue as message goes in or out.
void VirtualD10Device::Queued(const std::vector<std::uint8_t>& message, bool in) {
    const std::size_t size = message.size();
    queuedBytes_ = in ? queuedBytes_ + size : queuedBytes_ - size;
    if (!IsExclusive(message)) {
        shortBytes_ = in ? shortBytes_ + size : shortBytes_ - size;
    }
}

void VirtualD10Device::WaitIdle() {
    std::unique_lock lock(queueMutex_);
    // The queue is already empty while its last message is being taken, so busy_ must be checked
    // as well.
    queueChanged_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void VirtualD10Device::Stop() {
    {
        std::lock_guard lock(queueMutex_);
        // The destructor calls Stop again after an explicit one; a second join would throw.
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    queueChanged_.notify_all();
    thread_.join();
    // The queue is this thread's alone now.
    for (const Pending& pending : queue_) {
        // Leftovers still change the memory, but their answers are discarded.
        Take(pending, false);
    }
    queue_.clear();
    queuedBytes_ = 0;
    shortBytes_ = 0;
    if (dropLog_ && Total(dropped_) != reportedDrops_) {
        dropLog_(dropped_);
    }
    queueChanged_.notify_all();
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
        Queued(pending.bytes, false);
        // Copied under the lock because Post may count further drops while the log runs.
        const DropCount dropped = dropped_;
        busy_ = true;
        lock.unlock();
        if (dropLog_ && Total(dropped) != reportedDrops_) {
            reportedDrops_ = Total(dropped);
            dropLog_(dropped);
        }
        Take(pending, true);
        lock.lock();
        busy_ = false;
        queueChanged_.notify_all();
    }
}

int VirtualD10Device::AddOnTaken(OnTaken onTaken) {
    std::lock_guard lock(onTakenMutex_);
    onTaken_.emplace_back(++lastOnTaken_, std::move(onTaken));
    return lastOnTaken_;
}

void VirtualD10Device::RemoveOnTaken(int id) {
    // Callbacks run under this mutex, so this waits for a running one to end; a callback that
    // called it would deadlock.
    std::lock_guard lock(onTakenMutex_);
    std::erase_if(onTaken_, [id](const auto& entry) { return entry.first == id; });
}

bool VirtualD10Device::SleepUntil(TimePoint when) {
    std::unique_lock lock(queueMutex_);
    // A new post wakes the wait but does not end it: only the time or stopping_ does.
    return !queueChanged_.wait_until(lock, when, [this] { return stopping_; });
}

void VirtualD10Device::Take(const Pending& pending, bool live) {
    TimePoint received = pending.arrived;
    if (live && timing_.enabled) {
        // Two 3-byte messages arriving at 0 and 100 µs are received at 960 and 1920 µs, as the
        // second waits for the line.
        received = std::max(received, inputFree_) + WireTime(pending.bytes.size());
        inputFree_ = received;
        // A stop during the wait clears live, so the message is still taken but not answered.
        live = SleepUntil(received);
    }
    taken_.fetch_add(1, std::memory_order_relaxed);
    if (log_) {
        log_(true, pending.bytes);
    }
    const std::vector<VirtualD10::Message> replies =
        With([&](VirtualD10& instrument) { return instrument.Receive(pending.bytes); });
    {
        std::lock_guard lock(onTakenMutex_);
        for (const auto& [id, onTaken] : onTaken_) {
            onTaken(pending.bytes);
        }
    }
    for (const VirtualD10::Message& reply : replies) {
        if (!live) {
            return;
        }
        if (timing_.enabled) {
            // The first answer waits for the latency; later ones follow as soon as the output line
            // is free.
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
