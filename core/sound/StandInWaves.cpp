/*
 * Synthesises a waveform for each PCM wave name and appends them all to one sample store. The
 * constructor calls Build once per index; the name's words choose a generator, and its hash seeds
 * the noise and varies the timbre. Build records an offset, grows the store, and lets the
 * generator fill the new zeroed stretch. One-shots and looping noise then pass through Finish for
 * scaling, while pitched loops leave early because HarmonicCycles scales each of its cycles
 * itself.
 */
#include "core/sound/StandInWaves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace varnock {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Case-sensitive substring test that matches anywhere, even inside a longer word: "Clav" also
// matches "Claves". Callers therefore depend on the order of their tests.
bool Has(std::string_view name, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [name](std::string_view word) {
        return name.find(word) != std::string_view::npos;
    });
}

bool IsLoopName(std::string_view name) {
    return Has(name, {"LP", "Loop", "Jam"});
}

// FNV-1a: each wave's own colour, the same on every run.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the hash between platforms. The product wraps modulo 2^32 by design.
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

class Noise {
  public:
    // A xorshift state of zero would stay zero forever, so the low bit is forced on.
    explicit Noise(std::uint32_t seed) : state_(seed | 1u) {}
    // White noise in -1..1.
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state runs from 1 to 2^32 - 1, so the quotient spans about 0 to 2 before the shift
        // down.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

double Seconds(int samples) {
    return samples / StandInWaves::kRate;
}

int SampleCount(double seconds) {
    return static_cast<int>(seconds * StandInWaves::kRate);
}

// Scales to a peak of 1; a one-shot also fades its last milliseconds out.
void Finish(std::span<float> out, bool loops) {
    float peak = 0.0f;
    for (const float s : out) {
        peak = std::max(peak, std::abs(s));
    }
    // An all-zero wave gets scale 0 and stays silent instead of dividing by zero.
    const float scale = peak > 0.0f ? 1.0f / peak : 0.0f;
    // 0.005 s is 160 samples. The ramp starts at 159/160 and ends at 1/160 on the last sample. A
    // loop gets a fade of 0, so the test below fails throughout and its end keeps full level for
    // the jump back.
    const std::size_t fade = loops ? 0 : std::min<std::size_t>(out.size(), SampleCount(0.005));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t left = out.size() - i;
        const float tail = left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.0f;
        out[i] *= scale * tail;
    }
}

void DrumBody(std::span<float> out, std::uint32_t hash, double baseHz) {
    Noise noise(hash);
    const double decay = 6.0 + (hash % 7);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        // The pitch starts at 2.5 times baseHz and drops towards it with a 25 ms time constant: a
        // 55 Hz drum begins at 137.5 Hz.
        const double hz = baseHz * (1.0 + 1.5 * std::exp(-t * 40.0));
        // Phase is accumulated in cycles because hz changes with every sample; computing sin(hz *
        // t) directly would bend the pitch wrongly.
        phase += hz / StandInWaves::kRate;
        const double body = std::sin(kTwoPi * phase) * std::exp(-t * decay);
        const double click = noise.Next() * std::exp(-t * 200.0) * 0.5;
        out[i] = static_cast<float>(body + click);
    }
}

// brightness 0..1: the share of high noise against a low-passed one.
void NoiseHit(std::span<float> out, std::uint32_t hash, double decay, double brightness,
              double toneHz) {
    Noise noise(hash);
    double low = 0.0;
    double previous = 0.0;
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        const double white = noise.Next();
        // A one-pole low-pass gives the dull part; the difference between successive samples below
        // gives the bright part.
        low += 0.2 * (white - low);
        const double high = white - previous;
        previous = white;
        phase += toneHz / StandInWaves::kRate;
        const double tone =
            toneHz > 0.0 ? 0.4 * std::sin(kTwoPi * phase) * std::exp(-t * 30.0) : 0.0;
        // This envelope also covers the tone, so at decay 12 the tone dies at 30 + 12 = 42 per
        // second. A decay of 0 holds the noise level steady, as a loop needs.
        out[i] = static_cast<float>(((1.0 - brightness) * low * 2.0 + brightness * high + tone) *
                                    std::exp(-t * decay));
    }
}

// Partials at inharmonic ratios, higher ones dying sooner.
void Inharmonic(std::span<float> out, std::span<const double> ratios, double decay) {
    // Partials are added to what out already holds, so the caller must pass zeroed samples.
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const double hz = StandInWaves::kRecordedHz * ratios[k];
        // A partial at or above half the sample rate would fold back as a false lower pitch.
        if (hz >= StandInWaves::kRate / 2) {
            continue;
        }
        const double amp = 1.0 / (1.0 + k);
        // With decay 1.2, ratio 1 dies at 1.8 per second and ratio 13.34 at about 9.2.
        const double d = decay * (1.0 + ratios[k] * 0.5);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = Seconds(static_cast<int>(i));
            out[i] += static_cast<float>(amp * std::sin(kTwoPi * hz * t) * std::exp(-t * d));
        }
    }
}

// Karplus-Strong at C4: a noise-filled delay line averaged into itself.
void Pluck(std::span<float> out, std::uint32_t hash, double damping) {
    Noise noise(hash);
    // 32000 / 261.63 is 122.3, rounded to a line of 122 samples; the line's length sets the pitch.
    const int period =
        static_cast<int>(std::lround(StandInWaves::kRate / StandInWaves::kRecordedHz));
    std::vector<float> line(static_cast<std::size_t>(period));
    for (float& s : line) {
        s = noise.Next();
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = i % line.size();
        const std::size_t next = (i + 1) % line.size();
        out[i] = line[at];
        // Averaging neighbours dulls the high harmonics first, and damping below 1 drains the rest
        // on each trip round the line. The old value must be output before this overwrites it.
        line[at] = static_cast<float>(damping * 0.5 * (line[at] + line[next]));
    }
}

// Noise around the pitch through a two-pole resonator, swelling in and, for
// an attack, dying away; loops keep their middle.
void Breath(std::span<float> out, std::uint32_t hash, bool loops) {
    Noise noise(hash);
    const double w = kTwoPi * StandInWaves::kRecordedHz / StandInWaves::kRate;
    const double r = 0.995;
    // These coefficients place a pole pair at radius r and angle w, so the noise rings at C4. r
    // must stay below 1 or the output grows without bound; nearer 1 narrows the band.
    const double a1 = 2.0 * r * std::cos(w);
    const double a2 = -r * r;
    double y1 = 0.0;
    double y2 = 0.0;
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        const double y = noise.Next() * 0.05 + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        phase += StandInWaves::kRecordedHz / StandInWaves::kRate;
        const double tone = 0.3 * std::sin(kTwoPi * phase);
        const double swell = loops ? 1.0 : std::min(1.0, t / 0.03) * std::exp(-t * 3.0);
        out[i] = static_cast<float>((y + tone) * swell);
    }
}

// The harmonic amplitudes of a sustained wave: a slope and a formant, both
// nudged by the name so that no two loops sound quite alike.
double HarmonicAmplitude(std::string_view name, std::uint32_t hash, int n) {
    double slope = 1.0 + (hash % 5) * 0.15;
    double formant = 2.0 + (hash >> 3) % 6;
    bool oddOnly = false;
    // The first matching group wins, so a name with both "Organ" and "Bass" gets the organ shape.
    // The reed group keeps the slope and formant from the hash.
    if (Has(name, {"Organ", "Draw"})) {
        slope = 0.6;
        formant = 1.0 + (hash >> 5) % 4;
    } else if (Has(name, {"Voice"})) {
        slope = 1.4;
        formant = 3.0 + (hash >> 5) % 3;
    } else if (Has(name, {"Clarinet", "Reed"})) {
        oddOnly = true;
    } else if (Has(name, {"Bass"})) {
        slope = 1.6;
        formant = 1.0;
    } else if (Has(name, {"Sprectrum", "Spectrum"})) {
        // sparse: every harmonic the hash picks
        return ((hash >> (n % 29)) & 1u) != 0 ? 1.0 / n : 0.0;
    }
    if (oddOnly && n % 2 == 0) {
        return 0.0;
    }
    // The formant lifts nearby harmonics by up to 2.5 times: with formant 3 and slope 1.4,
    // harmonic 3 gets 2.5 / 3^1.4, about 0.54.
    const double peak = 1.0 + 1.5 * std::exp(-std::pow((n - formant) / 1.5, 2.0));
    return peak / std::pow(n, slope);
}

// One cycle per level, the level's top harmonic halving each time, summed
// by rotating each harmonic's phasor.
void HarmonicCycles(std::span<float> out, std::string_view name, std::uint32_t hash) {
    // 32 shifted right by levels 0 to 5 gives 32 down to 1, so a seventh level would be empty. out
    // must hold kCycleLength * kCycleLevels zeroed samples, since harmonics are summed into it.
    constexpr int kTopHarmonics = 32;
    for (int level = 0; level < StandInWaves::kCycleLevels; ++level) {
        const auto cycle = out.subspan(static_cast<std::size_t>(level) * StandInWaves::kCycleLength,
                                       StandInWaves::kCycleLength);
        const int harmonics = kTopHarmonics >> level;
        for (int n = 1; n <= harmonics; ++n) {
            const double amp = HarmonicAmplitude(name, hash, n);
            if (amp == 0.0) {
                continue;
            }
            // Whole turns per cycle make the end meet the start without a click.
            const double step = kTwoPi * n / StandInWaves::kCycleLength;
            // The phase depends on hash and n but not on level, so a harmonic stays aligned across
            // the bandwidths.
            const double offset = (hash % (7 + n)) * 0.37; // a phase of its own
            for (int i = 0; i < StandInWaves::kCycleLength; ++i) {
                cycle[i] += static_cast<float>(amp * std::sin(step * i + offset));
            }
        }
        float peak = 0.0f;
        for (const float s : cycle) {
            peak = std::max(peak, std::abs(s));
        }
        // A sparse spectrum may pick no harmonic for a narrow level; that cycle stays silent.
        if (peak > 0.0f) {
            for (float& s : cycle) {
                s /= peak;
            }
        }
    }
}

int OneShotLength(StandInKind kind) {
    switch (kind) {
    case StandInKind::DrumBody:
        return SampleCount(0.5);
    case StandInKind::NoiseHit:
        return SampleCount(0.6);
    case StandInKind::MetalHit:
        return SampleCount(0.3);
    case StandInKind::Bell:
        return SampleCount(1.6);
    case StandInKind::Pluck:
        return SampleCount(1.4);
    case StandInKind::Breath:
    case StandInKind::Harmonic:
        return SampleCount(0.5);
    }
    return 0;
}

} // namespace

// Order decides between overlapping words: "Bass Drum" must be caught before "Bass", and "Claves"
// before "Clav", or both would become plucks.
StandInKind StandInKindOf(std::string_view name) {
    if (Has(name, {"Bass Drum", "Tom", "Conga", "Bongo", "Timbale", "Timpani"})) {
        return StandInKind::DrumBody;
    }
    if (Has(name, {"Cowbell", "Agogo", "Claves", "Cup", "Hammer", "Chink"})) {
        return StandInKind::MetalHit;
    }
    if (Has(name, {"Snare", "Hat", "Cymbal", "Rim", "Clap", "Tambourine", "Cabasa", "Guiro",
                   "Nails", "Shot", "Noise", "Thump"})) {
        return StandInKind::NoiseHit;
    }
    if (Has(name, {"Bell", "Chime", "Vibraphone", "Marimba", "Xylophone", "Kalimba"})) {
        return StandInKind::Bell;
    }
    if (Has(name, {"Breath", "Flute", "Steamer", "Lips"})) {
        return StandInKind::Breath;
    }
    // Looping names skip the pluck, whose decay could not sustain, and fall through to Harmonic.
    if (!IsLoopName(name) && Has(name, {"Guitar", "Bass", "Pizzicato", "Harp", "Koto", "Clav",
                                        "Piano", "Organ Percussion"})) {
        return StandInKind::Pluck;
    }
    return StandInKind::Harmonic;
}

const StandInWaves& StandInWaves::Shared() {
    // The language runs this initialisation once even if threads race; the first caller waits
    // while all waves are built.
    static const StandInWaves waves;
    return waves;
}

StandInWaves::StandInWaves() {
    for (int index = 0; index < kPcmWaveCount; ++index) {
        Build(index);
    }
}

void StandInWaves::Build(int index) {
    const std::string_view name = PcmWaveName(index);
    const StandInKind kind = StandInKindOf(name);
    const bool loops = IsLoopName(name);
    const std::uint32_t hash = NameHash(name);
    Wave& wave = waves_[index];
    wave.kind = kind;
    wave.loops = loops;
    // An offset survives the reallocations that later waves cause, where a pointer would dangle.
    // It must be read before the resize.
    wave.offset = static_cast<std::uint32_t>(samples_.size());
    if (loops && kind != StandInKind::NoiseHit && kind != StandInKind::Breath) {
        wave.length = kCycleLength;
        // Six cycles are stored, 6144 samples, though length records just one. The resize supplies
        // the zeros HarmonicCycles needs.
        samples_.resize(samples_.size() + static_cast<std::size_t>(kCycleLength) * kCycleLevels);
        HarmonicCycles(std::span<float>(samples_).subspan(wave.offset), name, hash);
        wave.kind = StandInKind::Harmonic;
        return;
    }
    // A looping noise wave loops its whole length.
    const int length = wave.loops ? SampleCount(1.0) : OneShotLength(kind);
    wave.length = static_cast<std::uint32_t>(length);
    samples_.resize(samples_.size() + static_cast<std::size_t>(length));
    // Taken after the resize, which may move the store; nothing below grows it, so the span stays
    // valid.
    const std::span<float> out = std::span<float>(samples_).subspan(wave.offset, length);
    static constexpr double kBellRatios[] = {1.0, 2.76, 5.40, 8.93, 13.34};
    static constexpr double kMetalRatios[] = {1.0, 1.48, 2.31, 3.17};
    switch (kind) {
    case StandInKind::DrumBody:
        DrumBody(out, hash, Has(name, {"Bass Drum"}) ? 55.0 : 110.0 + hash % 120);
        break;
    case StandInKind::NoiseHit: {
        const bool cymbal = Has(name, {"Hat", "Cymbal", "Tambourine", "Cabasa"});
        // "Hat" is tested first because it also counts as a cymbal, and would otherwise ring at 4
        // instead of 18.
        const double decay = loops ? 0.0 : Has(name, {"Hat"}) ? 18.0 : cymbal ? 4.0 : 12.0;
        const double toneHz = Has(name, {"Snare", "Rim"}) ? 190.0 : 0.0;
        NoiseHit(out, hash, decay, cymbal ? 0.9 : 0.45, toneHz);
        break;
    }
    case StandInKind::MetalHit:
        Inharmonic(out, kMetalRatios, 14.0);
        break;
    case StandInKind::Bell:
        Inharmonic(out, kBellRatios, Has(name, {"Marimba", "Xylophone", "Kalimba"}) ? 5.0 : 1.2);
        break;
    case StandInKind::Pluck:
        // The factor applies about 262 times a second, so small differences matter: 0.999 leaves
        // about 77% after a second, 0.996 about 35%.
        Pluck(out, hash, Has(name, {"Bass"}) ? 0.996 : 0.999);
        break;
    case StandInKind::Breath:
        Breath(out, hash, wave.loops);
        break;
    case StandInKind::Harmonic: {
        // An attack of a sustained instrument: one bright cycle swelling and dying.
        std::vector<float> cycle(static_cast<std::size_t>(kCycleLength) * kCycleLevels);
        HarmonicCycles(cycle, name, hash);
        // Each output sample advances about 8.37 table positions, which plays the cycle at C4.
        const double step = kRecordedHz * kCycleLength / kRate;
        for (int i = 0; i < length; ++i) {
            const double t = Seconds(i);
            // fmod keeps the position below kCycleLength, so just the first, 32-harmonic level is
            // read. Its top harmonic is about 8.4 kHz, under half the sample rate.
            const auto at = static_cast<std::size_t>(std::fmod(step * i, kCycleLength));
            out[i] = cycle[at] * static_cast<float>(std::min(1.0, t / 0.01) * std::exp(-t * 5.0));
        }
        break;
    }
    }
    Finish(out, wave.loops);
}

} // namespace varnock
