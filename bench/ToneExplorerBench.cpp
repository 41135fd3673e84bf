// One round of the hill-climber: 16 candidates bred from two parents over
// every parameter but the name and structure, at half the mutation.
#include <benchmark/benchmark.h>

#include <array>

#include "core/tone/ToneExplorer.h"

namespace varnock {
namespace {

ToneRecord SampleTone(int seed) {
    ToneRecord tone{};
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(seed)) % 64);
    }
    return tone;
}

void BM_ExploreRoundOf16(benchmark::State& state) {
    ToneExplorer explorer(std::array{SampleTone(0), SampleTone(5)}, {}, 1);
    const std::array picks{0, 1};
    for (auto _ : state) {
        explorer.NextRound(picks);
        benchmark::DoNotOptimize(explorer.Candidates().data());
        explorer.Back();
    }
}
BENCHMARK(BM_ExploreRoundOf16)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace varnock
