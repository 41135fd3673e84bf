#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/synth/PcmWaveNames.h"

namespace varnock {

// What a PCM wave's stand-in is made of, guessed from the wave's name.
enum class StandInKind {
    DrumBody, // a pitched thump with a click: bass drums, toms, congas
    NoiseHit, // a filtered noise burst: snares, hats, cymbals, claps, shots
    MetalHit, // a short inharmonic clank: cowbell, agogo, claves
    Bell,     // a decaying inharmonic set: bells, mallets, chimes
    Pluck,    // a plucked string: guitars, basses, harp, piano attacks
    Breath,   // breath noise around a pitch: winds and their attacks
    Harmonic, // a band-limited harmonic loop: everything sustained
};

StandInKind StandInKindOf(std::string_view name);

// The PCM waves have no data here; each gets a stand-in built from its name
// when the first engine starts. A one-shot is recorded as the wave would
// sound on key C4 at kRate; a loop is one cycle at several bandwidths.
class StandInWaves {
  public:
    static constexpr double kRate = 32000.0;
    static constexpr double kRecordedHz = 261.6255653005986; // C4
    static constexpr int kCycleLength = 1024;
    static constexpr int kCycleLevels = 6; // 32, 16, 8, 4, 2, 1 harmonics

    struct Wave {
        StandInKind kind;
        bool loops;
        std::uint32_t offset; // into the sample store
        std::uint32_t length; // one-shot: samples; loop: kCycleLength
    };

    // Built once per process; safe from any thread after the first call.
    static const StandInWaves& Shared();

    const Wave& At(int index) const { return waves_[static_cast<std::size_t>(index) & 0xFF]; }
    const float* Samples(const Wave& wave) const { return samples_.data() + wave.offset; }
    // The cycle of a loop with no harmonic at or above limitHarmonic.
    const float* Cycle(const Wave& wave, int level) const {
        return Samples(wave) + static_cast<std::size_t>(level) * kCycleLength;
    }

  private:
    StandInWaves();
    void Build(int index);

    std::vector<float> samples_;
    std::array<Wave, kPcmWaveCount> waves_{};
};

} // namespace varnock
