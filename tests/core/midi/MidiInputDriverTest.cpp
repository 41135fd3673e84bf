#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/midi/Clock.h"
#include "core/midi/MidiInputDriver.h"
#include "core/porthub/PortHub.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Notes what a woken waiting loop would find on the port at each wake.
class WakeRecorder : public Clock {
  public:
    explicit WakeRecorder(const MidiInPort& port) : port_(port) {}
    std::uint32_t Milliseconds() override { return 0; }
    void Pause() override {}
    void Wake() override {
        seen.push_back(std::to_string(port_.longArrived.load()) +
                       std::to_string(port_.shortArrived.load()));
    }
    std::vector<std::string> seen; // "long short" flags per wake

  private:
    const MidiInPort& port_;
};

struct Case {
    const char* what;
    std::vector<Bytes> pieces;
    std::vector<std::string> seen;
};

// A waiting loop sleeps until woken, so a wake must come for every message
// handed over, and only once the callback has marked the port.
TEST(MidiInputDriver, WakesTheWaiterAfterEachMessageIsOnThePort) {
    const Case cases[] = {
        {"whole exclusive", {{0xF0, 0x41, 0x10, 0xF7}}, {"10"}},
        {"exclusive in two pieces", {{0xF0, 0x41}, {0x10, 0xF7}}, {"10"}},
        {"cut exclusive", {{0xF0, 0x41, 0x10}}, {}},
        {"short message", {{0x90, 0x3C, 0x40}}, {"01"}},
        {"exclusive with no buffer left", {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}, {"10", "10"}},
    };
    for (const Case& c : cases) {
        MidiInPort port;
        InputBuffer buffer;
        buffer.header.data = buffer.data.data();
        buffer.header.bufferLength = kInputBufferSize;
        WakeRecorder clock(port);
        MidiInputDriver driver(1, &MIDIINCALLBACK, reinterpret_cast<std::uintptr_t>(&port), &clock);
        driver.AddBuffer(&buffer.header);
        driver.Start();
        for (const Bytes& piece : c.pieces) {
            driver.Receive(piece.data(), piece.size());
        }
        EXPECT_EQ(clock.seen, c.seen) << c.what;
    }
}

} // namespace
} // namespace varnock
