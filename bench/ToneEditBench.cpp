// A refresh of the whole Tone edit window on the built-in virtual D-10 with
// wire pacing off: every control and the twelve graphs, with and without
// painting. The name edit's one block is part of each refresh.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/PartialClipboard.h"
#include "core/tone/ToneParameterTable.h"
#include "gui/state/ProgramState.h"
#include "gui/toneedit/ToneEditWindow.h"

using namespace varnock;

namespace {

struct Instrument {
    Instrument() : system(Options(), clock) {
        if (OpenMidiPorts(link) != 0 ||
            ReadSynthMemory(link, memory, kReadAll, kAllTones) != TransferStatus::Done) {
            throw std::runtime_error("the virtual D-10 did not answer");
        }
    }
    static VirtualMidiOptions Options() {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        return options;
    }

    SteadyClock clock;
    VirtualMidiSystem system;
    CountingPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, system, clock, prompter};
    SynthMemory memory;
    ProgramState state;
};

// Every parameter alternates between two valid values, so each text, thumb
// and graph really changes between refreshes.
void BM_ToneEditWindowRefreshAll(benchmark::State& state) {
    Instrument instrument;
    PartialClipboard clipboard;
    const bool painted = state.range(0) != 0;
    ToneEditWindow window(nullptr, instrument.memory, instrument.link, instrument.state, clipboard,
                          0);
    if (painted) {
        window.show();
    }
    QCoreApplication::processEvents();
    ToneRecord& tone = instrument.memory.toneTemps[0];
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        for (int p = 0; p < kPartialCount; ++p) {
            for (const ToneParameter& entry : ToneParameterTable()) {
                Partial(tone, p)[entry.offset] =
                    static_cast<std::uint8_t>(flip ? entry.StoredMaximum() : 0);
            }
        }
        window.RefreshAll();
        if (painted) {
            window.repaint();
        }
    }
}
BENCHMARK(BM_ToneEditWindowRefreshAll)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("painted")
    ->Unit(benchmark::kMicrosecond);

} // namespace
