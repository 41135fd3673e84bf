// The built-in virtual D-10 against its two targets:
// - wire timing on: a full ReadSynthMemory against the sum of the wire times
//   of its requests and answers, the physical limit of a MIDI cable;
// - wire timing off: the reply latency of the device (request handed to the
//   MIDI system until the waiting link has taken the answer), against the
//   bare model answering the same request on the calling thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/ForwardingMidiSystem.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/OutputQueue.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

using Clock = std::chrono::steady_clock;

// Passes everything to the built-in device and counts the bytes on the
// cable: every message sent, and the answer each RQ1 asks for (size + 10).
class WireCounter : public ForwardingMidiSystem {
  public:
    using ForwardingMidiSystem::ForwardingMidiSystem;
    std::atomic<std::size_t> bytes = 0;

    OpenedPort<MidiOutput> OpenOutput(int device) override {
        return OpenOutputBehind<Counted>(device, *this);
    }

  private:
    class Counted : public ForwardingMidiOutput {
      public:
        Counted(WireCounter& counter, std::unique_ptr<MidiOutput> inner)
            : ForwardingMidiOutput(std::move(inner)), counter_(counter) {}
        MidiError::Code Send(std::span<const std::uint8_t> m) override {
            counter_.bytes += m.size();
            if (m.size() == SysExMessage::kRequestLength && m[4] == SysExMessage::kRQ1) {
                counter_.bytes += m[8] * 16384u + m[9] * 128u + m[10] + SysExMessage::kDataOverhead;
            }
            return inner_->Send(m);
        }

      private:
        WireCounter& counter_;
    };
};

// With wire timing the link sends through an output queue, which paces
// the sends, as the program does.
struct Rig {
    explicit Rig(bool timing)
        : midi(Options(timing), clock), counter(midi), queue(counter, pace),
          link(ports, timing ? static_cast<MidiSystem&>(queue) : counter, clock, prompter) {
        OpenMidiPorts(link);
    }
    ~Rig() {
        CloseInput(link.system, ports.in);
        CloseOutput(link.system, ports.out);
    }
    static VirtualMidiOptions Options(bool timing) {
        VirtualMidiOptions options;
        options.timing.enabled = timing;
        return options;
    }
    SteadyClock clock;
    VirtualMidiSystem midi;
    WireCounter counter;
    SteadyPaceClock pace;
    OutputQueue queue;
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link;
    SynthMemory memory;
};

void BM_FullReadAtWireSpeed(benchmark::State& state) {
    Rig rig(true);
    double seconds = 0;
    double wireSeconds = 0;
    for (auto _ : state) {
        rig.counter.bytes = 0;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ReadSynthMemory(rig.link, rig.memory, kReadAll, kAllTones));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        wireSeconds +=
            std::chrono::duration<double>(kMidiByteTime * static_cast<long>(rig.counter.bytes))
                .count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = 1000 * seconds / n;
    state.counters["wire_ms"] = 1000 * wireSeconds / n;
    state.counters["ratio"] = seconds / wireSeconds;
    state.counters["boxes"] = rig.prompter.shown;
}
BENCHMARK(BM_FullReadAtWireSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);

// One RQ1 for the system area, from the send until the waiting link has
// taken the answer off its input queue.
void BM_ReplyLatency(benchmark::State& state) {
    Rig rig(false);
    MidiInPort& in = rig.ports.in;
    std::uint8_t request[SysExMessage::kRequestLength];
    EncodeMessage(rig.link.deviceId, request, nullptr, kSystemAreaSize, SysExMessage::kRQ1,
                  kSystemAreaStart);
    InputMessage answer;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        SendLong(rig.link, request);
        in.Take(rig.clock, rig.clock.Milliseconds() + 1000, answer);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        samples.push_back(took);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = 1e6 * samples[samples.size() / 2];
    state.counters["p99_us"] = 1e6 * samples[samples.size() * 99 / 100];
}
BENCHMARK(BM_ReplyLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The reference: the model alone answering the same request.
void BM_ModelAnswer(benchmark::State& state) {
    VirtualD10 instrument;
    std::vector<std::uint8_t> request(SysExMessage::kRequestLength);
    EncodeMessage(kDefaultDeviceId, request.data(), nullptr, kSystemAreaSize, SysExMessage::kRQ1,
                  kSystemAreaStart);
    for (auto _ : state) {
        benchmark::DoNotOptimize(instrument.Receive(request));
    }
}
BENCHMARK(BM_ModelAnswer)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace varnock
