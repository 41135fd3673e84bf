// A slider action to the DT1 bytes handed to the MIDI system, on the built-in
// virtual D-10 with wire pacing off; and a refresh of the whole Timbre window.

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/kit/ParamSlider.h"
#include "gui/kit/ProgramState.h"

using namespace varnock;

namespace {

using Clock = std::chrono::steady_clock;

// The virtual D-10 behind a system that notes when each long message arrives.
class StampingSystem : public VirtualMidiSystem {
  public:
    using VirtualMidiSystem::VirtualMidiSystem;
    int SendLong(MidiHandle handle, MidiHeader* header) override {
        handedOver = Clock::now();
        ++sent;
        return VirtualMidiSystem::SendLong(handle, header);
    }
    Clock::time_point handedOver;
    long sent = 0;
};

struct Instrument {
    Instrument() : system(Options(), clock) {
        if (OpenMidiPorts(link) != 0 ||
            ReadSynthMemory(link, memory, kReadAll, kAllTones) != kTransferDone) {
            throw std::runtime_error("the virtual D-10 did not answer");
        }
    }
    static VirtualMidiOptions Options() {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        return options;
    }

    SteadyClock clock;
    StampingSystem system;
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, system, clock, prompter};
    SynthMemory memory;
    ProgramState state;
};

double Percentile(std::vector<double>& values, double p) {
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(p * (values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void BM_SliderActionToMidiSystem(benchmark::State& state) {
    Instrument instrument;
    QWidget window;
    ParamSlider slider(&window, 301, instrument.link, 0x030002,
                       &instrument.memory.partTimbres[0].bytes[2], {-24, 24, 1, 2});
    constexpr int kActions = 10000;
    std::vector<double> micros;
    micros.reserve(kActions);
    for (auto _ : state) {
        micros.clear();
        instrument.system.sent = 0;
        for (int i = 0; i < kActions; ++i) {
            // Back and forth across the range: every action moves the thumb.
            const auto action = (i / 48) % 2 ? QAbstractSlider::SliderSingleStepSub
                                             : QAbstractSlider::SliderSingleStepAdd;
            const auto start = Clock::now();
            slider.triggerAction(action);
            const std::chrono::duration<double, std::micro> took =
                instrument.system.handedOver - start;
            micros.push_back(took.count());
        }
    }
    if (instrument.system.sent != kActions || *std::min_element(micros.begin(), micros.end()) < 0) {
        state.SkipWithError("an action did not reach the MIDI system");
    }
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["actions"] = kActions;
}
BENCHMARK(BM_SliderActionToMidiSystem)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every value of the window differs from the last refresh, so that each text
// and thumb really changes; painted: the window is shown and drawn at once.
void BM_TimbreWindowRefreshAll(benchmark::State& state) {
    Instrument instrument;
    const bool painted = state.range(0) != 0;
    TimbreWindow window(nullptr, instrument.memory, instrument.link, instrument.state, 0);
    if (painted) {
        window.show();
    }
    QCoreApplication::processEvents();
    std::uint8_t flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        for (auto& part : instrument.memory.partTimbres) {
            for (int b = 2; b < kPartTimbreSize; ++b) {
                part.bytes[b] = flip;
            }
        }
        for (int q = 0; q < kPartCount; ++q) {
            instrument.memory.systemArea[4 + q] = flip;
        }
        window.RefreshAll();
        if (painted) {
            window.repaint();
        }
    }
}
BENCHMARK(BM_TimbreWindowRefreshAll)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("painted")
    ->Unit(benchmark::kMicrosecond);

} // namespace
