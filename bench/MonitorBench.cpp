// The monitor decodes every message that passes and must not slow the MIDI
// threads: decoding a message, a push and a drain of the ring, and the ring
// fed at 1000 messages a second while a timer drains and decodes it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/midi/MidiPorts.h"
#include "core/midi/SysExMessage.h"
#include "core/monitor/MessageDecoder.h"
#include "core/monitor/MessageRing.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

std::vector<std::uint8_t> Encoded(SynthAddress address, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(kOutputBufferSize);
    out.resize(static_cast<std::size_t>(EncodeMessage(kDefaultDeviceId, out.data(), data.data(),
                                                      static_cast<int>(data.size()),
                                                      SysExMessage::kDT1, address)));
    return out;
}

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& message) {
    for (auto _ : state) {
        std::string line = DecodeMessage(message);
        benchmark::DoNotOptimize(line.data());
    }
}

void BM_DecodeParameter(benchmark::State& state) {
    Decode(state, Encoded(PartialAddress(2, 1, 50), {45}));
}
BENCHMARK(BM_DecodeParameter);

void BM_DecodeWholeTone(benchmark::State& state) {
    Decode(state, Encoded(ToneMemoryAddress(4), std::vector<std::uint8_t>(kToneRecordSize, 'A')));
}
BENCHMARK(BM_DecodeWholeTone);

void BM_DecodeNoteOn(benchmark::State& state) {
    Decode(state, {0x90, 60, 100});
}
BENCHMARK(BM_DecodeNoteOn);

void BM_RingPushPop(benchmark::State& state) {
    MessageRing ring;
    const auto message = Encoded(PartialAddress(2, 1, 50), {45});
    MonitoredMessage out;
    for (auto _ : state) {
        ring.Push(MessageDirection::In, 0, message);
        ring.Pop(out);
        benchmark::DoNotOptimize(out.length);
    }
}
BENCHMARK(BM_RingPushPop);

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A sender thread pushes a message every millisecond while this thread
// drains and decodes the ring every 16 ms, as the window's timer does.
// Counters: messages lost and the share of the draining thread's time spent
// working.
void BM_RingAt1000PerSecond(benchmark::State& state) {
    using namespace std::chrono;
    const auto length = seconds(state.range(0));
    const auto message = Encoded(PartialAddress(2, 1, 50), {45});
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    double busy = 0;
    double wall = 0;
    MessageRing ring;
    for (auto _ : state) {
        std::atomic<bool> running{true};
        std::thread sender([&] {
            auto next = steady_clock::now();
            while (running.load(std::memory_order_relaxed)) {
                ring.Push(MessageDirection::In, 0, message);
                ++sent;
                next += milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        const auto start = steady_clock::now();
        MonitoredMessage out;
        while (steady_clock::now() - start < length) {
            std::this_thread::sleep_for(milliseconds(16));
            const double before = ThreadCpuSeconds();
            while (ring.Pop(out)) {
                std::string line = DecodeMessage(out.Bytes());
                benchmark::DoNotOptimize(line.data());
                ++received;
            }
            busy += ThreadCpuSeconds() - before;
        }
        running = false;
        sender.join();
        while (ring.Pop(out)) {
            ++received;
        }
        wall += std::chrono::duration<double>(steady_clock::now() - start).count();
    }
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["lost"] = static_cast<double>(sent - received);
    state.counters["dropped"] = static_cast<double>(ring.Dropped());
    state.counters["drain_busy_pct"] = 100.0 * busy / wall;
}
BENCHMARK(BM_RingAt1000PerSecond)->Arg(5)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace varnock
