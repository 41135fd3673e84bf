#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/monitor/MessageDecoder.h"

namespace varnock {

// One message as the monitor saw it pass; longer messages are cut.
struct MonitoredMessage {
    std::uint32_t timeMs = 0;
    MessageDirection direction = MessageDirection::None;
    std::uint16_t length = 0;
    std::array<std::uint8_t, kLongestExclusive> bytes{};

    std::span<const std::uint8_t> Bytes() const { return {bytes.data(), length}; }
};

// A bounded lock-free queue between the MIDI threads (any number of
// pushers) and the one thread that drains it. A push never waits: when the
// ring is full the message is dropped and counted.
class MessageRing {
  public:
    // capacity is rounded up to a power of two.
    explicit MessageRing(std::size_t capacity = kDefaultCapacity);
    MessageRing(const MessageRing&) = delete;
    MessageRing& operator=(const MessageRing&) = delete;

    bool Push(MessageDirection direction, std::uint32_t timeMs,
              std::span<const std::uint8_t> bytes);
    // Only ever from one thread at a time.
    bool Pop(MonitoredMessage& out);

    std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
    std::size_t Capacity() const { return mask_ + 1; }

    static constexpr std::size_t kDefaultCapacity = 4096;

  private:
    struct Cell {
        std::atomic<std::size_t> sequence{0};
        MonitoredMessage message;
    };

    std::size_t mask_;
    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::uint64_t> dropped_{0};
};

} // namespace varnock
