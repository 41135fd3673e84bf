// Encoding a whole tone as one data set and matching an instrument's reply
// sit in the inner loop of every read, send and library transfer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

using Message = std::array<std::uint8_t, kToneRecordSize + SysExMessage::kDataOverhead>;

std::array<std::uint8_t, kToneRecordSize> SampleTone() {
    std::array<std::uint8_t, kToneRecordSize> tone{};
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::uint8_t>((i * 37) & 0x7F);
    }
    return tone;
}

constexpr SynthAddress kSecondToneTemp = kToneTempStart + kToneStridePacked;

// Reference for the ratios: copying a message of the same length.
void BM_CopyMessage(benchmark::State& state) {
    const auto tone = SampleTone();
    Message out{};
    for (auto _ : state) {
        std::memcpy(out.data(), tone.data(), tone.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyMessage);

void BM_EncodeToneDataSet(benchmark::State& state) {
    const auto tone = SampleTone();
    Message out{};
    for (auto _ : state) {
        const int n = EncodeMessage(kDefaultDeviceId, out.data(), tone.data(), kToneRecordSize,
                                    SysExMessage::kDT1, kSecondToneTemp);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeToneDataSet);

void BM_MatchToneReply(benchmark::State& state) {
    const auto tone = SampleTone();
    Message reply{};
    EncodeMessage(kDefaultDeviceId, reply.data(), tone.data(), kToneRecordSize, SysExMessage::kDT1,
                  kSecondToneTemp);
    SynthAddress asked = kSecondToneTemp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(asked);
        const std::uint8_t result = MatchReply(kDefaultDeviceId, reply.data(), reply.size(), asked);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MatchToneReply);

} // namespace
} // namespace varnock
