// Many MIDI systems of one process opened and closed at once, each carrying
// traffic while it comes and goes: the way the program, varnock-lib and the
// tests use JACK, compressed. They share the process's one JACK client, so
// its ports are taken, connected and given back on many threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/midi/MidiSystem.h"
#include "drivers/jack/JackMidiSystem.h"
#include "tests/support/JackPeer.h"
#include "tests/support/JackServer.h"

namespace varnock::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kPeerClient = "varnock-stress-peer-" + std::to_string(getpid());
constexpr int kThreads = 8;
constexpr int kCyclesPerThread = 200;
constexpr int kBurst = 20;
constexpr auto kEchoTimeout = std::chrono::seconds(2);
const Bytes kProbe{0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x05, 0x6B, 0xF7};

// Counts the exclusive messages that come back, on JACK's thread.
struct EchoCounter : MidiReceiver {
    void Received(std::span<const std::uint8_t> message) override {
        if (!message.empty() && message[0] == 0xF0) {
            echoes.fetch_add(1);
        }
    }
    std::atomic<int> echoes{0};
};

// One client's life: open both directions on the peer, send, hear the echo,
// close. False, with why, when any step fails.
bool Cycle(const std::string& client, const JackPeer& peer, std::string& why) {
    JackMidiSystem system(client);
    system.SetPacing(false);
    const int in = peer.Device(system, true);
    const int out = peer.Device(system, false);
    if (in < 0 || out < 0) {
        why = "the peer's ports are not listed";
        return false;
    }
    EchoCounter counter;
    OpenedPort<MidiInput> input = system.OpenInput(in, counter);
    OpenedPort<MidiOutput> output = system.OpenOutput(out);
    if (!input.port || !output.port) {
        why =
            "a port did not open: " + (input.port ? MidiErrorText(output.code) + " " + output.reason
                                                  : MidiErrorText(input.code) + " " + input.reason);
        return false;
    }
    const bool sent = output.port->Send(kProbe) == 0;
    const auto until = std::chrono::steady_clock::now() + kEchoTimeout;
    while (sent && counter.echoes.load() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A burst still going out and coming back while the ports close.
    for (int i = 0; i < kBurst && sent; ++i) {
        output.port->Send(kProbe);
    }
    output.port.reset();
    input.port.reset();
    if (!sent || counter.echoes.load() == 0) {
        why = sent ? "no echo" : "the send failed";
        return false;
    }
    return true;
}

TEST(JackStress, ClientsOpenAndCloseInParallel) {
    if (!JackServer::Installed()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    JackServer jack(64); // short periods: the process threads run often
    ASSERT_TRUE(jack.Running()) << "jackd -d dummy did not start";
    JackPeer peer(kPeerClient, [](const Bytes& m, JackPeer& self) { self.Send(m); });

    std::atomic<int> done{0};
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string client =
                "varnock-stress-" + std::to_string(getpid()) + "-" + std::to_string(t);
            for (int c = 0; c < kCyclesPerThread && failures[t].empty(); ++c) {
                std::string why;
                if (Cycle(client, peer, why)) {
                    done.fetch_add(1);
                } else {
                    failures[t] = "cycle " + std::to_string(c) + ": " + why;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d of %d open-send-close cycles in %.1f s on %d threads\n", done.load(),
                kThreads * kCyclesPerThread, seconds, kThreads);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
    }
    EXPECT_EQ(done.load(), kThreads * kCyclesPerThread);
}

} // namespace
} // namespace varnock::testsupport
