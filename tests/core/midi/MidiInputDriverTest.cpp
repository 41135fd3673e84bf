/*
 * Feeds cut-up byte streams to a MidiInputDriver and compares what its receiver collected with the
 * expected messages. Every row gets a fresh driver and receiver, so an exclusive left unfinished
 * by one row cannot run into the next.
 */
#include "core/midi/MidiInputDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Heard : MidiReceiver {
    void Received(std::span<const std::uint8_t> message) override {
        // Copied out of the span, because the test compares the messages only after Receive has
        // returned.
        messages.emplace_back(message.begin(), message.end());
    }
    std::vector<Bytes> messages;
};

struct Case {
    const char* what;
    std::vector<Bytes> pieces;
    std::vector<Bytes> heard;
};

// However the driver cuts the bytes, the receiver gets whole messages, one
// call each.
TEST(MidiInputDriver, HandsEachWholeMessageToTheReceiver) {
    const Case cases[] = {
        {"whole exclusive", {{0xF0, 0x41, 0x10, 0xF7}}, {{0xF0, 0x41, 0x10, 0xF7}}},
        {"exclusive in two pieces", {{0xF0, 0x41}, {0x10, 0xF7}}, {{0xF0, 0x41, 0x10, 0xF7}}},
        {"cut exclusive", {{0xF0, 0x41, 0x10}}, {}},
        {"short message", {{0x90, 0x3C, 0x40}}, {{0x90, 0x3C, 0x40}}},
        {"program change", {{0xC3, 0x05}}, {{0xC3, 0x05}}},
        {"two exclusive in one piece",
         {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}},
         {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
    };
    for (const Case& c : cases) {
        Heard heard;
        MidiInputDriver driver(heard);
        for (const Bytes& piece : c.pieces) {
            driver.Receive(piece.data(), piece.size());
        }
        // For the cut exclusive both lists are empty: without its F7 nothing may reach the
        // receiver, not even the part that came.
        EXPECT_EQ(heard.messages, c.heard) << c.what;
    }
}

} // namespace
} // namespace varnock
