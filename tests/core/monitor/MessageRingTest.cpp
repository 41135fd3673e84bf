/*
 * Checks MessageRing, the bounded queue between threads that send MIDI messages and one that
 * drains them. Messages carry a number in their data bytes, written by Numbered and read back by
 * NumberOf, so a test can tell which arrived and in what order. A Push into a full ring fails and
 * raises the Dropped count; the concurrent test builds on this to account for all messages.
 */
#include "core/monitor/MessageRing.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace varnock {
namespace {

// Spreads n over three 7-bit data bytes, lowest first, so n must stay below 2^21. For example 200
// becomes 0x48, 0x01, 0x00, and 72 + 128 gives 200 again.
std::vector<std::uint8_t> Numbered(std::uint32_t n) {
    return {0xF0, static_cast<std::uint8_t>(n & 0x7F), static_cast<std::uint8_t>((n >> 7) & 0x7F),
            static_cast<std::uint8_t>((n >> 14) & 0x7F), 0xF7};
}

std::uint32_t NumberOf(const MonitoredMessage& message) {
    return message.bytes[1] | message.bytes[2] << 7 | message.bytes[3] << 14;
}

TEST(MessageRing, DrainsInOrderAndKeepsTimeDirectionAndBytes) {
    MessageRing ring(4);
    const std::vector<std::uint8_t> note{0x90, 60, 100};
    ASSERT_TRUE(ring.Push(MessageDirection::In, 7, note));
    ASSERT_TRUE(ring.Push(MessageDirection::Out, 9, Numbered(3)));
    MonitoredMessage message;
    ASSERT_TRUE(ring.Pop(message));
    EXPECT_EQ(message.timeMs, 7u);
    EXPECT_EQ(message.direction, MessageDirection::In);
    EXPECT_EQ(std::vector(message.Bytes().begin(), message.Bytes().end()), note);
    ASSERT_TRUE(ring.Pop(message));
    EXPECT_EQ(message.direction, MessageDirection::Out);
    EXPECT_EQ(NumberOf(message), 3u);
    EXPECT_FALSE(ring.Pop(message));
}

TEST(MessageRing, AFullRingDropsAndCountsInsteadOfWaitingAndRecovers) {
    // A capacity of 3 is raised to 4, so of the six pushes below the first four fit and two are
    // dropped.
    MessageRing ring(3);
    ASSERT_EQ(ring.Capacity(), 4u);
    for (std::uint32_t n = 0; n < 6; ++n) {
        EXPECT_EQ(ring.Push(MessageDirection::In, n, Numbered(n)), n < 4) << n;
    }
    EXPECT_EQ(ring.Dropped(), 2u);
    MonitoredMessage message;
    for (std::uint32_t round = 0; round < 10; ++round) { // the positions wrap many times
        // The ring is full at the start of a round, so the Pop has to come first to make room for
        // the Push. Round 0 takes out 0 and adds 4, which keeps four numbers in a row inside.
        ASSERT_TRUE(ring.Pop(message));
        EXPECT_EQ(NumberOf(message), round);
        ASSERT_TRUE(ring.Push(MessageDirection::In, 0, Numbered(round + 4)));
    }
    EXPECT_EQ(ring.Dropped(), 2u);
}

TEST(MessageRing, LongMessagesAreCutToTheLongestExclusive) {
    MessageRing ring;
    const std::vector<std::uint8_t> huge(kLongestExclusive + 20, 0x55);
    ASSERT_TRUE(ring.Push(MessageDirection::In, 0, huge));
    MonitoredMessage message;
    ASSERT_TRUE(ring.Pop(message));
    EXPECT_EQ(message.length, kLongestExclusive);
}

// Two senders and one drain at once: every message arrives once or is
// counted as dropped, and each sender's messages keep their order.
TEST(MessageRing, ConcurrentSendersLoseNothingUncounted) {
    MessageRing ring(64);
    constexpr std::uint32_t kPerSender = 20000;
    // The result of Push is ignored on purpose here, as the ring counts a failed one itself.
    auto send = [&](std::uint32_t base) {
        for (std::uint32_t n = 0; n < kPerSender; ++n) {
            ring.Push(MessageDirection::In, 0, Numbered(base + n));
        }
    };
    std::thread first(send, 0);
    // The second sender starts at 2^20, far above the first one's last number, 19999, so a number
    // alone tells who sent it.
    std::thread second(send, 1u << 20);
    std::set<std::uint32_t> seen;
    std::uint32_t lastFirst = 0;
    std::uint32_t lastSecond = 0;
    bool ordered = true;
    // Runs on the test's own thread only, so the set and the last numbers need no lock.
    auto drain = [&] {
        MonitoredMessage message;
        while (ring.Pop(message)) {
            const std::uint32_t n = NumberOf(message);
            std::uint32_t& last = n < (1u << 20) ? lastFirst : lastSecond;
            ordered = ordered && (seen.empty() || n >= last);
            last = n;
            seen.insert(n);
        }
    };
    // The sum reaches 40000 once each push has either been taken out or counted as dropped.
    while (seen.size() + ring.Dropped() < 2 * kPerSender) {
        drain();
    }
    first.join();
    second.join();
    drain();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(seen.size() + ring.Dropped(), 2 * kPerSender);
}

} // namespace
} // namespace varnock
