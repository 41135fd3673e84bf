// The built-in virtual D-10 against its two targets:
// - wire timing on: a full ReadSynthMemory against the sum of the wire times
//   of its requests and answers, the physical limit of a MIDI cable;
// - wire timing off: the reply latency of the device (request handed to the
//   MIDI system until the answer sits in the input port record), against the
//   bare model answering the same request on the calling thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

using Clock = std::chrono::steady_clock;

// Passes everything to the built-in device and counts the bytes on the
// cable: every message sent, and the answer each RQ1 asks for (size + 10).
class WireCounter : public MidiSystem {
  public:
    explicit WireCounter(MidiSystem& inner) : inner_(inner) {}
    std::size_t bytes = 0;

    int InputCount() override { return inner_.InputCount(); }
    int OutputCount() override { return inner_.OutputCount(); }
    int InputName(int d, std::string& n) override { return inner_.InputName(d, n); }
    int OutputName(int d, std::string& n) override { return inner_.OutputName(d, n); }
    int OpenInput(MidiHandle& h, int d, MidiCallback c, std::uintptr_t i) override {
        return inner_.OpenInput(h, d, c, i);
    }
    int CloseInput(MidiHandle h) override { return inner_.CloseInput(h); }
    int AddInputBuffer(MidiHandle h, MidiHeader* b) override { return inner_.AddInputBuffer(h, b); }
    int StartInput(MidiHandle h) override { return inner_.StartInput(h); }
    int StopInput(MidiHandle h) override { return inner_.StopInput(h); }
    int ResetInput(MidiHandle h) override { return inner_.ResetInput(h); }
    int OpenOutput(MidiHandle& h, int d, MidiCallback c, std::uintptr_t i) override {
        return inner_.OpenOutput(h, d, c, i);
    }
    int CloseOutput(MidiHandle h) override { return inner_.CloseOutput(h); }
    int ResetOutput(MidiHandle h) override { return inner_.ResetOutput(h); }
    int SendLong(MidiHandle h, MidiHeader* header) override {
        bytes += header->bufferLength;
        const std::uint8_t* m = header->data;
        if (header->bufferLength == SysExMessage::kRequestLength && m[4] == SysExMessage::kRQ1) {
            bytes += m[8] * 16384u + m[9] * 128u + m[10] + SysExMessage::kDataOverhead;
        }
        return inner_.SendLong(h, header);
    }
    int ReleaseLong(MidiHandle h, MidiHeader* b) override { return inner_.ReleaseLong(h, b); }
    int SendShort(MidiHandle h, std::uint32_t m) override { return inner_.SendShort(h, m); }
    std::string ErrorText(int code) override { return inner_.ErrorText(code); }

  private:
    MidiSystem& inner_;
};

struct Rig {
    explicit Rig(bool timing) : midi(Options(timing), clock), counter(midi) { OpenMidiPorts(link); }
    ~Rig() {
        CloseInput(counter, ports.in);
        CloseOutput(counter, ports.out);
    }
    static VirtualMidiOptions Options(bool timing) {
        VirtualMidiOptions options;
        options.timing.enabled = timing;
        return options;
    }
    SteadyClock clock;
    VirtualMidiSystem midi;
    WireCounter counter;
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, counter, clock, prompter};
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

// One RQ1 for the system area, from SendLong until the answer's flag is up.
void BM_ReplyLatency(benchmark::State& state) {
    Rig rig(false);
    MidiInPort& in = rig.ports.in;
    std::uint8_t request[SysExMessage::kRequestLength];
    EncodeMessage(rig.link.deviceId, request, nullptr, kSystemAreaSize, SysExMessage::kRQ1,
                  kSystemAreaStart);
    MidiHeader header;
    header.data = request;
    header.bufferLength = sizeof request;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        rig.counter.SendLong(rig.ports.out.handle, &header);
        while (!in.longArrived.load(std::memory_order_acquire)) {
        }
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        samples.push_back(took);
        RecycleInput(rig.link, in.bufferHeader.load(std::memory_order_relaxed));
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
