/*
 * Passes exclusive messages from the driver's thread to the program's through a ring of fixed
 * size, where first_ and count_, guarded by the mutex, mark the waiting entries.
 */
#include "core/midi/MidiPorts.h"

#include <algorithm>

#include "core/midi/Clock.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

void MidiInPort::Received(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] != SysExMessage::kStart) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Dropping the oldest frees the slot written next: with 8 waiting and first_ 7, first_
        // becomes 0, count_ 7, and the message goes to slot 7.
        if (count_ == queue_.size()) {
            first_ = (first_ + 1) % queue_.size();
            --count_;
        }
        InputMessage& slot = queue_[(first_ + count_) % queue_.size()];
        slot.length = std::min(message.size(), slot.data.size());
        std::copy_n(message.begin(), slot.length, slot.data.begin());
        ++count_;
    }
    arrived_.notify_one();
}

bool MidiInPort::Take(Clock& clock, std::uint32_t deadline, InputMessage& message) {
    std::unique_lock lock(mutex_);
    if (!clock.WaitUntil(lock, arrived_, deadline, [this] { return count_ > 0; })) {
        return false;
    }
    message = queue_[first_];
    first_ = (first_ + 1) % queue_.size();
    --count_;
    return true;
}

void MidiInPort::DropWaiting() {
    std::lock_guard lock(mutex_);
    // first_ may stay where it is, as slots are counted from it.
    count_ = 0;
}

std::size_t MidiInPort::Waiting() {
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace varnock
