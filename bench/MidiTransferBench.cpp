// Requests and the bulk read against the built-in virtual D-10 with wire
// timing and pacing off, and the processor time an unanswered request burns.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/keyboard/KeyboardPlayer.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/synth/SynthMemory.h"

namespace varnock {
namespace {

constexpr SynthAddress kNoSuchArea = 0x7F0000;

VirtualMidiOptions Untimed() {
    VirtualMidiOptions options;
    options.timing.enabled = false;
    return options;
}

struct Rig {
    Rig() : midi(Untimed(), clock) { OpenMidiPorts(link); }
    ~Rig() {
        CloseInput(midi, ports.in);
        CloseOutput(midi, ports.out);
    }
    SteadyClock clock;
    VirtualMidiSystem midi;
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, midi, clock, prompter};
    SynthMemory memory;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_RequestRoundTrip(benchmark::State& state) {
    Rig rig;
    std::uint8_t system[kSystemAreaSize];
    for (auto _ : state) {
        const RequestStatus status = RequestData(rig.link, kSystemAreaStart, kSystemAreaSize,
                                                 system, TimeoutBox::None, false);
        if (status != RequestStatus::Done) {
            state.SkipWithError("request not answered");
        }
        benchmark::DoNotOptimize(system);
    }
}
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_ReadSynthMemoryAll(benchmark::State& state) {
    Rig rig;
    std::uint32_t messages = 0;
    for (auto _ : state) {
        const std::uint32_t before = rig.midi.Device().MessagesTaken();
        if (ReadSynthMemory(rig.link, rig.memory, kReadAll, kAllTones) != TransferStatus::Done) {
            state.SkipWithError("read aborted");
        }
        messages = rig.midi.Device().MessagesTaken() - before;
    }
    state.counters["requests"] = messages;
    state.counters["boxes"] = rig.prompter.shown;
}
BENCHMARK(BM_ReadSynthMemoryAll)->Unit(benchmark::kMillisecond);

// Two tries of 400 ms each; the share of one core the polling thread used.
void BM_UnansweredRequestCpu(benchmark::State& state) {
    Rig rig;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        std::uint8_t byte = 0;
        const double cpuStart = ThreadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        RequestData(rig.link, kNoSuchArea, 1, &byte, TimeoutBox::None, false);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu += ThreadCpuSeconds() - cpuStart;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["core_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_UnansweredRequestCpu)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Escape reset with both keyboard slots on and the cable's timing on:
// how long it holds the user-interface thread, which decides whether it
// needs a progress box.
void BM_KeyboardReset(benchmark::State& state) {
    SteadyClock clock;
    VirtualMidiSystem midi(VirtualMidiOptions{}, clock);
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, midi, clock, prompter};
    OpenMidiPorts(link);
    KeyboardPlayer player(link);
    player.SelectChannel(kChannelSlotB, 1);
    for (auto _ : state) {
        player.ResetKeyboard();
    }
    CloseInput(midi, ports.in);
    CloseOutput(midi, ports.out);
}
BENCHMARK(BM_KeyboardReset)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
} // namespace varnock
