// Every gesture ends with a commit that compares the whole image, and the
// history keeps thousands of steps for the whole session.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

#include "core/history/History.h"
#include "core/midi/Clock.h"

namespace varnock {
namespace {

constexpr int kTvaTime2 = kPartialTvaEnvTime1 + 1;

void BM_CommitAfterOneByteChange(benchmark::State& state) {
    SteadyClock clock;
    SynthMemory memory;
    History history(memory, clock);
    std::uint8_t value = 0;
    for (auto _ : state) {
        value = static_cast<std::uint8_t>((value + 1) & 0x7F);
        Partial(memory.toneTemps[0], 1)[kTvaTime2] = value;
        benchmark::DoNotOptimize(history.Commit("TVA-Env Time 2"));
    }
}
BENCHMARK(BM_CommitAfterOneByteChange);

void BM_CommitWithoutChange(benchmark::State& state) {
    SteadyClock clock;
    SynthMemory memory;
    History history(memory, clock);
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.Commit("Nothing"));
    }
}
BENCHMARK(BM_CommitWithoutChange);

// Heap bytes of a history holding 10,000 one-parameter steps.
void BM_TenThousandSliderStepsMemory(benchmark::State& state) {
    SteadyClock clock;
    SynthMemory memory;
    for (auto _ : state) {
        // glibc's count of the heap bytes in use.
        const std::size_t before = mallinfo2().uordblks;
        auto history = std::make_unique<History>(memory, clock);
        for (int i = 0; i < 10000; ++i) {
            Partial(memory.toneTemps[i % 8], i % 4)[kTvaTime2] =
                static_cast<std::uint8_t>(1 + i % 99);
            history->Commit("TVA-Env Time 2");
        }
        state.counters["bytes"] = static_cast<double>(mallinfo2().uordblks - before);
        state.counters["steps"] = static_cast<double>(history->Steps().size());
    }
}
BENCHMARK(BM_TenThousandSliderStepsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnock
