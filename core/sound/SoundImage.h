#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/instrument/InstrumentMemory.h"
#include "core/synth/SynthMode.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

// The bytes the sound depends on, copied out of the instrument's memory so
// that the audio side reads a stable picture while the instrument takes new
// data. Fixed size: copying one allocates nothing.
struct SoundImage {
    SynthMode mode = SynthMode::MultiTimbral;
    std::array<std::uint8_t, kSystemAreaSize> system{};
    std::array<std::uint8_t, kTimbreTempAreaSize> timbres{};
    std::array<std::uint8_t, kPatchRecordSize> patch{};
    std::array<ToneRecord, kToneTempCount> tones{};
    std::array<std::uint8_t, kRhythmSetupSize> rhythm{};
    // What a rhythm key may name: the tone memory, then the rhythm tones.
    std::array<ToneRecord, kRhythmToneCount> rhythmTones{};

    std::span<const std::uint8_t> Timbre(int part) const {
        return std::span<const std::uint8_t>(timbres).subspan(
            static_cast<std::size_t>(part) * kTimbreTempRecordSize, kTimbreTempRecordSize);
    }
    // The four setup bytes of a MIDI key; empty outside the rhythm keys.
    std::span<const std::uint8_t> RhythmKey(int key) const {
        if (key < kRhythmFirstKey || key >= kRhythmFirstKey + kRhythmKeyCount) {
            return {};
        }
        return std::span<const std::uint8_t>(rhythm).subspan(
            static_cast<std::size_t>(key - kRhythmFirstKey) * kRhythmKeySize, kRhythmKeySize);
    }
};

// Copies memory's sound into image; an absent patch area reads as zeros.
void CaptureSound(const InstrumentMemory& memory, SynthMode mode, SoundImage& image);

} // namespace varnock
