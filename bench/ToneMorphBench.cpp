// One step of the morph fader: the blend at the new position, the runs that
// differ from the tone at the last position, and a data set for each run.
// Encoding the whole tone once is the reference for the ratio.
#include <benchmark/benchmark.h>

#include <array>

#include "core/midi/MidiLink.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/SynthAddress.h"
#include "core/tone/ChangedRuns.h"
#include "core/tone/ToneMorph.h"

namespace varnock {
namespace {

using Message = std::array<std::uint8_t, kToneRecordSize + SysExMessage::kDataOverhead>;

ToneRecord SampleTone(int seed) {
    ToneRecord tone{};
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(seed)) % 64);
    }
    return tone;
}

void BM_EncodeWholeTone(benchmark::State& state) {
    const MidiLink link;
    const ToneRecord tone = SampleTone(0);
    Message out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeMessage(link, out.data(), tone.data(), kToneRecordSize,
                                               SysExMessage::kDT1, ToneTempAddress(0, 0)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeWholeTone);

// The fader dragged over its whole travel one step at a time, as a mouse
// drag delivers it; every step is measured.
void BM_MorphFaderStep(benchmark::State& state) {
    const MidiLink link;
    const ToneRecord a = SampleTone(0);
    const ToneRecord b = SampleTone(29);
    const ToneLocks locks;
    const int step = static_cast<int>(state.range(0));
    ToneRecord shown = a;
    Message out{};
    int position = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        position = (position + step) % (kMorphEnd + 1);
        const ToneRecord next = MorphTone(a, b, position, locks);
        for (const ByteRun& run : ChangedRuns(shown, next)) {
            bytes += EncodeMessage(link, out.data(), next.data() + run.offset, run.length,
                                   SysExMessage::kDT1, ToneTempAddress(0, run.offset));
        }
        shown = next;
        benchmark::ClobberMemory();
    }
    state.counters["bytes/step"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MorphFaderStep)->Arg(10)->Arg(100);

} // namespace
} // namespace varnock
