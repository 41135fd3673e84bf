/*
 * Carries messages from many pushers to one popper through a ring of numbered cells. A pusher
 * claims a position by advancing head_, fills the cell and publishes it by storing its sequence;
 * Pop checks that sequence, copies the message out and frees the cell for the next lap. The
 * release and acquire on sequence alone protect the message, so head_ and tail_ can be relaxed.
 */
#include "core/monitor/MessageRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace varnock {

// Capacity 5 gives 8 cells and mask_ 7, so position 9 falls in cell 1.
MessageRing::MessageRing(std::size_t capacity)
    : mask_(std::bit_ceil(std::max<std::size_t>(capacity, 2)) - 1),
      cells_(std::make_unique<Cell[]>(mask_ + 1)) {
    for (std::size_t i = 0; i <= mask_; ++i) {
        cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
}

// Each cell's sequence says whose turn it is: equal to a push position, the
// cell is free for that push; one more, it holds a message for that pop.
bool MessageRing::Push(MessageDirection direction, std::uint32_t timeMs,
                       std::span<const std::uint8_t> bytes) {
    std::size_t position = head_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells_[position & mask_];
        const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
        // The cell still holds last lap's message, so the ring is full: with 8 cells, position 8
        // finds sequence 1.
        if (lag < 0) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        if (lag > 0) {
            position = head_.load(std::memory_order_relaxed);
            continue;
        }
        // On failure, position is reloaded with the current head_ and the loop tries again.
        if (head_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
            MonitoredMessage& message = cell.message;
            message.timeMs = timeMs;
            message.direction = direction;
            message.length =
                static_cast<std::uint16_t>(std::min(bytes.size(), message.bytes.size()));
            std::memcpy(message.bytes.data(), bytes.data(), message.length);
            cell.sequence.store(position + 1, std::memory_order_release);
            return true;
        }
    }
}

bool MessageRing::Pop(MonitoredMessage& out) {
    const std::size_t position = tail_.load(std::memory_order_relaxed);
    Cell& cell = cells_[position & mask_];
    if (cell.sequence.load(std::memory_order_acquire) != position + 1) {
        return false;
    }
    out.timeMs = cell.message.timeMs;
    out.direction = cell.message.direction;
    out.length = cell.message.length;
    std::memcpy(out.bytes.data(), cell.message.bytes.data(), out.length);
    tail_.store(position + 1, std::memory_order_relaxed);
    // This is the position of the push that uses the cell one lap later.
    cell.sequence.store(position + mask_ + 1, std::memory_order_release);
    return true;
}

} // namespace varnock
