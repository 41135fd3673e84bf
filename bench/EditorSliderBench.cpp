// A slider action to the DT1 bytes handed to the MIDI system, on the built-in
// virtual D-10 with wire pacing off; a key press on a focused slider of a
// shown Timbre window with the cable's pacing on, as long as it holds the
// window, with and without the output queue; and a refresh of the whole
// Timbre window.

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/ForwardingMidiSystem.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/OutputQueue.h"
#include "core/synth/SynthMemory.h"
#include "gui/controls/ParamSlider.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/state/ProgramState.h"

using namespace varnock;

namespace {

using Clock = std::chrono::steady_clock;

// The virtual D-10 behind a system that notes when each message arrives.
class StampingSystem : public VirtualMidiSystem {
  public:
    using VirtualMidiSystem::VirtualMidiSystem;
    OpenedPort<MidiOutput> OpenOutput(int device) override {
        OpenedPort<MidiOutput> opened = VirtualMidiSystem::OpenOutput(device);
        if (opened.port) {
            opened.port = std::make_unique<Stamped>(*this, std::move(opened.port));
        }
        return opened;
    }
    std::atomic<Clock::time_point> handedOver;
    std::atomic<long> sent = 0;

  private:
    class Stamped : public ForwardingMidiOutput {
      public:
        Stamped(StampingSystem& system, std::unique_ptr<MidiOutput> inner)
            : ForwardingMidiOutput(std::move(inner)), system_(system) {}
        MidiError::Code Send(std::span<const std::uint8_t> message) override {
            system_.handedOver = Clock::now();
            ++system_.sent;
            return inner_->Send(message);
        }

      private:
        StampingSystem& system_;
    };
};

// Paced: the instrument plays and answers at a cable's pace. Queued: the
// link sends through an output queue, as the program does.
struct Instrument {
    explicit Instrument(bool paced = false, bool queued = false)
        : system(Options(paced), clock), output(system, pace),
          link(ports, queued ? static_cast<MidiSystem&>(output) : system, clock, prompter) {
        if (OpenMidiPorts(link) != 0 ||
            ReadSynthMemory(link, memory, kReadAll, kAllTones) != TransferStatus::Done) {
            throw std::runtime_error("the virtual D-10 did not answer");
        }
    }
    ~Instrument() {
        CloseOutput(link.system, ports.out);
        CloseInput(link.system, ports.in);
    }
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;
    static VirtualMidiOptions Options(bool paced) {
        VirtualMidiOptions options;
        options.timing.enabled = paced;
        return options;
    }

    SteadyClock clock;
    StampingSystem system;
    SteadyPaceClock pace;
    OutputQueue output;
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link;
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
                instrument.system.handedOver.load() - start;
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

// From the key press reaching the application to its return, the user
// interface thread's whole hold: the slider's step, the send and the text.
void BM_SliderKeyPressHoldsTheWindow(benchmark::State& state) {
    const bool queued = state.range(0) != 0;
    Instrument instrument(true, queued);
    TimbreWindow window(nullptr, instrument.memory, instrument.link, instrument.state, 0);
    window.show();
    QCoreApplication::processEvents();
    auto* slider = window.findChild<ParamSlider*>();
    if (slider == nullptr) {
        state.SkipWithError("the window has no slider");
        return;
    }
    slider->setFocus();
    QCoreApplication::processEvents();
    const int range = slider->maximum() - slider->minimum();
    std::vector<double> micros;
    long presses = 0;
    long moves = 0;
    for (auto _ : state) {
        const int before = slider->value();
        const Qt::Key key = (presses / range) % 2 ? Qt::Key_Left : Qt::Key_Right;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        const auto start = Clock::now();
        QApplication::sendEvent(slider, &press);
        QApplication::sendEvent(slider, &release);
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        micros.push_back(took.count());
        ++presses;
        moves += slider->value() != before ? 1 : 0;
        state.PauseTiming();
        QCoreApplication::processEvents(); // the repaint, as the loop would
        state.ResumeTiming();
    }
    WaitPlayed(instrument.link);
    instrument.system.Device().WaitIdle();
    const std::uint8_t taken = instrument.system.Device().With(
        [&](VirtualD10& d) { return d.Memory().Range(slider->Address(), 1)[0]; });
    if (moves < presses / 2 || taken != *slider->Byte()) {
        state.SkipWithError("the instrument did not end at the slider's value");
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(BM_SliderKeyPressHoldsTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("queued")
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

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
