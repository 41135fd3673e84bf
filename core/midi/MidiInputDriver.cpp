/*
 * Turns received bytes into callbacks to the program. Receive feeds the parser, which hands whole
 * messages to ExclusiveMessage or ShortMessage, and both report through Tell. The single buffer
 * slot is an atomic pointer: whoever exchanges it for null has the header, so Reset and an
 * arriving message cannot both finish the same one. The program must add the buffer again after
 * each long message.
 */
#include "core/midi/MidiInputDriver.h"

#include <algorithm>
#include <cstring>

#include "core/midi/MidiSystem.h"

namespace varnock {

MidiInputDriver::MidiInputDriver(MidiHandle handle, MidiCallback callback, std::uintptr_t instance,
                                 Clock* waiter)
    : handle_(handle), callback_(callback), instance_(instance), waiter_(waiter) {}

int MidiInputDriver::AddBuffer(MidiHeader* header) {
    if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
        return MidiError::kInvalidParam;
    }
    header->bytesRecorded = 0;
    header->flags = (header->flags & ~kHeaderDone) | kHeaderInQueue;
    // Stored last and with release order, so the thread that takes the pointer also sees the
    // fields set above.
    queued_.store(header, std::memory_order_release);
    return MidiError::kNoError;
}

void MidiInputDriver::Start() {
    started_.store(true, std::memory_order_release);
}

void MidiInputDriver::Stop() {
    started_.store(false, std::memory_order_release);
}

void MidiInputDriver::Reset() {
    Stop();
    if (MidiHeader* header = queued_.exchange(nullptr, std::memory_order_acq_rel)) {
        header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    }
}

void MidiInputDriver::Receive(const std::uint8_t* bytes, std::size_t length) {
    if (!started_.load(std::memory_order_acquire)) {
        // Bytes arriving while stopped also discard a half-parsed message, so it cannot be
        // completed by bytes from after the next start.
        parser_.Clear();
        return;
    }
    parser_.Feed(bytes, length);
}

void MidiInputDriver::ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) {
    MidiHeader* header = queued_.exchange(nullptr, std::memory_order_acq_rel);
    if (header == nullptr) {
        Tell(kMimLongUnbuffered, reinterpret_cast<std::uintptr_t>(bytes), length);
        return;
    }
    // A message longer than the buffer is cut: 300 bytes into a 256-byte buffer record 256.
    const std::size_t n = std::min<std::size_t>(length, header->bufferLength);
    std::memcpy(header->data, bytes, n);
    header->bytesRecorded = static_cast<std::uint32_t>(n);
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    Tell(kMimLongData, reinterpret_cast<std::uintptr_t>(header), 0);
}

void MidiInputDriver::ShortMessage(std::uint32_t packed) {
    Tell(kMimData, packed, 0);
}

void MidiInputDriver::Tell(std::uint32_t message, std::uintptr_t param1, std::uintptr_t param2) {
    if (callback_) {
        callback_(handle_, message, instance_, param1, param2);
    }
    if (waiter_ != nullptr) {
        waiter_->Wake();
    }
}

} // namespace varnock
