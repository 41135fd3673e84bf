// The sound engine against its targets, each beside a reference measured in
// the same run:
// - 32 partials (the instrument's limit) at 48 kHz: CPU seconds per second
//   of audio, and as a ratio to the same engine rendering silence (its
//   reverb and limiter still running); the target is at most 0.03 s per
//   audio second on one core;
// - a cutoff or level moved while a note is held: the sound changes within
//   one 64-frame block, and the largest step between two samples after the
//   move stays within that of the settled sound before and after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "core/sound/SoundEngine.h"

namespace varnock {
namespace {

// Measures the CPU time rendering takes and how a held note follows a changed tone byte. Both
// benchmarks take a SoundImage from BenchImage, send note-ons to a SoundEngine through Receive,
// and then call Render with that image, block after block. The image stays with the benchmark and
// is passed in again with each block, which is how an edit reaches the engine. The load benchmark
// keeps one engine through its iterations so that its notes go on sounding, while the slider
// benchmark starts each iteration with a new engine and image.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The clock counts CPU time of the calling thread, so time spent waiting or preempted is left out.
// Only the difference of two readings on the same thread has a meaning; RenderSeconds takes both
// around Render calls made on its own thread.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A working tone: four partials in two pairs, envelopes, LFO, resonance.
ToneRecord BusyTone(bool withPcm) {
    ToneRecord tone{};
    tone[kToneStructure12] = 1;               // synth pair, ring plus first
    tone[kToneStructure34] = withPcm ? 5 : 0; // PCM pair, or another synth pair
    // One bit per partial, set for a partial that sounds: 15 is binary 1111, all four.
    // BM_Render32Partials depends on this, because its eight notes reach 32 partials with four
    // each.
    tone[kTonePartialMute] = 15;
    for (int p = 0; p < kPartialCount; ++p) {
        PartialRecord partial = Partial(tone, p);
        // The record in byte order. The four partials differ in two bytes: p & 1 gives 0, 1, 0, 1,
        // and 40 + p * 30 gives 40, 70, 100, 130. A surplus value would not compile, but a missing
        // one would silently leave a zero at the end.
        const std::uint8_t bytes[kPartialRecordSize] = {36,
                                                        52,
                                                        11,
                                                        1,
                                                        static_cast<std::uint8_t>(p & 1),
                                                        static_cast<std::uint8_t>(40 + p * 30),
                                                        30,
                                                        7,
                                                        3,
                                                        1,
                                                        1,
                                                        20,
                                                        30,
                                                        30,
                                                        30,
                                                        60,
                                                        45,
                                                        55,
                                                        50,
                                                        50,
                                                        65,
                                                        20,
                                                        40,
                                                        55,
                                                        20,
                                                        9,
                                                        64,
                                                        7,
                                                        60,
                                                        30,
                                                        1,
                                                        1,
                                                        20,
                                                        30,
                                                        40,
                                                        40,
                                                        30,
                                                        90,
                                                        70,
                                                        60,
                                                        60,
                                                        90,
                                                        60,
                                                        64,
                                                        12,
                                                        64,
                                                        12,
                                                        1,
                                                        1,
                                                        5,
                                                        30,
                                                        30,
                                                        30,
                                                        30,
                                                        100,
                                                        80,
                                                        80,
                                                        80};
        // The partial refers to bytes inside tone, so this copy fills the tone that is returned.
        std::copy(std::begin(bytes), std::end(bytes), partial.begin());
    }
    return tone;
}

SoundImage BenchImage(bool withPcm) {
    SoundImage image;
    image.system[kSystemMasterTune] = 64;
    image.system[kSystemReverbMode] = 3;
    image.system[kSystemReverbTime] = 4;
    image.system[kSystemReverbLevel] = 4;
    image.system[kSystemPartialReserve] = 32;
    image.system[kSystemVolume] = 80;
    image.system[kSystemPanpot] = 7;
    image.timbres[kTimbreKeyShift] = 24;
    image.timbres[kTimbreFineTune] = 50;
    image.timbres[kTimbreBenderRange] = 2;
    image.timbres[kTimbreAssignMode] = 2;
    image.timbres[kTimbreReverbSwitch] = 1;
    // Starts at 1 so that part 0 alone is left to answer the notes, and runs to kPartCount
    // inclusive to switch off the entry at that index too. A second part on the same channel would
    // disturb the count of 32 partials.
    for (int part = 1; part <= kPartCount; ++part) {
        image.system[kSystemReceiveChannel + part] = 16; // off
    }
    // The same tone goes into each slot, so the load does not depend on which one the playing part
    // uses.
    image.tones.fill(BusyTone(withPcm));
    return image;
}

// CPU seconds to render seconds of audio after the notes.
double RenderSeconds(SoundEngine& engine, const SoundImage& image, double seconds) {
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    // The fraction is cut off, so whole blocks are rendered: 2 seconds are exactly 375 blocks, and
    // 1 second is 187.5, rendered as 187 blocks or 47872 frames.
    const int blocks = static_cast<int>(seconds * kRate / kBlock);
    const double start = ThreadSeconds();
    for (int b = 0; b < blocks; ++b) {
        engine.Render(image, left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    return ThreadSeconds() - start;
}

// Strikes keys 48, 51, 54 and so on up to 69. The keys are all different, so no note strikes one
// that is already held, and eight notes of four partials make 32.
void HoldEightNotes(SoundEngine& engine) {
    for (int n = 0; n < 8; ++n) {
        const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(48 + 3 * n), 100};
        engine.Receive(on);
    }
}

void BM_Render32Partials(benchmark::State& state) {
    const bool withPcm = state.range(0) != 0;
    const SoundImage image = BenchImage(withPcm);
    // This engine gets no notes. Its cost is the base load that the ratio below is measured
    // against, with the same image and block size.
    SoundEngine silent(kRate);
    const double silence = RenderSeconds(silent, image, 2.0) / 2.0;

    // Lives outside the loop, so the notes struck once here are held through all iterations and
    // each one renders the next second of the same sound.
    SoundEngine engine(kRate);
    HoldEightNotes(engine);
    double loaded = 0.0;
    int seconds = 0;
    for (auto _ : state) {
        const double cpu = RenderSeconds(engine, image, 1.0);
        // Reports the CPU seconds as the iteration's time; UseManualTime below makes the framework
        // use them instead of its own clock.
        state.SetIterationTime(cpu);
        loaded += cpu;
        ++seconds;
        // Checked after rendering, since a note that had ended or lost a partial would make the
        // load look cheaper than it is. A range-based loop does not stop by itself after
        // SkipWithError, so the break is needed.
        if (engine.PartialsPlaying() != SoundEngine::kPartialLimit) {
            state.SkipWithError("the notes did not hold 32 partials");
            break;
        }
    }
    // Each iteration renders one second of audio, so the mean per iteration is CPU seconds per
    // audio second. At 0.03 the engine runs about 33 times faster than real time.
    const double perSecond = loaded / std::max(seconds, 1);
    state.counters["cpu_s_per_audio_s"] = perSecond;
    state.counters["silence_s_per_audio_s"] = silence;
    state.counters["vs_silence"] = perSecond / silence;
    state.counters["x_real_time"] = 1.0 / perSecond;
}
BENCHMARK(BM_Render32Partials)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"pcm"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

float LargestStep(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float most = 0.0f;
    // Starts at 1 at the earliest, because each sample is compared with the one before it. With
    // from at 9600 the first step is from sample 9599 to 9600, so a jump exactly at the border is
    // counted.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
        most = std::max(most, std::abs(s[i] - s[i - 1]));
    }
    return most;
}

// Covers from up to but not including to; the range must not be empty, as the sum is divided by
// its length.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Each iteration holds a soft saw, lets it settle, moves the byte, and
// renders on: how far the first 64-frame block after the move has gone.
void BM_SliderMoveWhileHeld(benchmark::State& state) {
    const int offset = static_cast<int>(state.range(0));
    const auto from = static_cast<std::uint8_t>(state.range(1));
    const auto to = static_cast<std::uint8_t>(state.range(2));
    constexpr int kMoveBlock = 64;
    // 9600 frames are 0.2 s, or 150 blocks of 64; a multiple of the block size, so that the move
    // falls exactly between two Render calls.
    constexpr std::size_t kSettle = 9600;
    double changed = 0.0;
    double stepRatio = 0.0;
    int runs = 0;
    for (auto _ : state) {
        SoundImage image = BenchImage(false);
        ToneRecord& tone = image.tones[0];
        // Bit 0 alone: a single partial sounds, and with its LFO and envelope depths at zero
        // below, the moved byte is what changes the settled sound.
        tone[kTonePartialMute] = 1;
        tone[kToneStructure12] = 0;
        PartialRecord partial = Partial(tone, 0);
        partial[kPartialWaveform] = 1;
        partial[kPartialTvfEnvDepth] = 0;
        partial[kPartialLfoDepth] = 0;
        partial[kPartialPEnvDepth] = 0;
        partial[kPartialTvfResonance] = 0;
        partial[kPartialTvfCutoff] = 45;
        // Must follow the fixed values above: when offset is the cutoff, this replaces the 45 just
        // written; when it is the level, the cutoff stays at 45.
        partial[offset] = from;
        image.system[kSystemReverbMode] = 8;
        SoundEngine engine(kRate);
        const std::uint8_t on[] = {0x90, 48, 100};
        engine.Receive(on);
        // Room for 150 blocks before the move and 151 after it, 19264 frames in all, so the sound
        // can settle again before the last window is measured.
        std::vector<float> left(2 * kSettle + kMoveBlock);
        std::vector<float> right(left.size());
        for (std::size_t at = 0; at < kSettle; at += kMoveBlock) {
            engine.Render(image, left.data() + at, right.data() + at, kMoveBlock);
        }
        // Writes into the image, not the engine; the next Render call is the first that can see
        // it.
        partial[offset] = to;
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t at = kSettle; at < left.size(); at += kMoveBlock) {
            engine.Render(image, left.data() + at, right.data() + at, kMoveBlock);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const double before = Rms(left, kSettle - 2400, kSettle);
        const double after = Rms(left, left.size() - 2400, left.size());
        const double firstBlock = Rms(left, kSettle, kSettle + kMoveBlock);
        // How far the first block went towards the final level: from 0.10 to 0.20 with a first
        // block of 0.15 gives 0.5. The lower bound keeps a move that changes nothing from dividing
        // by zero.
        changed += std::abs(firstBlock - before) / std::max(std::abs(after - before), 1e-9);
        // The larger of the two settled windows is the measure, so a move to a louder or brighter
        // sound is not blamed for the bigger steps that sound has anyway.
        const float settled = std::max(LargestStep(left, kSettle - 2400, kSettle),
                                       LargestStep(left, left.size() - 2400, left.size()));
        // Keeps the worst iteration, whereas the share above is averaged: one click is enough to
        // show.
        stepRatio = std::max(
            stepRatio, static_cast<double>(LargestStep(left, kSettle, kSettle + 2400) / settled));
        ++runs;
    }
    // Share of the final change the first block already has, and the
    // largest step after the move over that of the settled sound (1 or less:
    // no click).
    state.counters["first_block_share"] = changed / std::max(runs, 1);
    state.counters["step_vs_settled"] = stepRatio;
}
// Each byte is moved in both directions, as opening and closing, or rising and falling, need not
// behave alike.
BENCHMARK(BM_SliderMoveWhileHeld)
    ->Args({kPartialTvfCutoff, 45, 75})
    ->Args({kPartialTvfCutoff, 75, 45})
    ->Args({kPartialTvaLevel, 100, 60})
    ->Args({kPartialTvaLevel, 60, 100})
    ->ArgNames({"byte", "from", "to"})
    ->UseManualTime()
    ->Iterations(20);

} // namespace
} // namespace varnock
