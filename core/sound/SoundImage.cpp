/*
 * Flattens the instrument's memory into one fixed-size image that can be read without the memory
 * itself.
 */
#include "core/sound/SoundImage.h"

#include <algorithm>

namespace varnock {

namespace {

template <std::size_t N>
void CopyArea(const InstrumentMemory& memory, InstrumentArea area,
              std::array<std::uint8_t, N>& into) {
    // Zeroed first because images are reused: an absent or shorter area must not leave bytes of an
    // earlier capture behind.
    into.fill(0);
    if (!memory.Has(area)) {
        return;
    }
    const auto bytes = memory.Bytes(area);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), into.begin());
}

} // namespace

void CaptureSound(const InstrumentMemory& memory, SynthMode mode, SoundImage& image) {
    image.mode = mode;
    CopyArea(memory, InstrumentArea::System, image.system);
    CopyArea(memory, InstrumentArea::TimbreTemp, image.timbres);
    CopyArea(memory, InstrumentArea::PatchTemp, image.patch);
    CopyArea(memory, InstrumentArea::RhythmSetup, image.rhythm);
    for (int t = 0; t < kRhythmToneCount; ++t) {
        // The first kTonesPerGroup entries come from kGroupI and the rest from kGroupR, so entry
        // kTonesPerGroup is tone 0 of kGroupR.
        const auto tone = memory.Tone(t < kTonesPerGroup ? kGroupI : kGroupR, t % kTonesPerGroup);
        std::copy(tone.begin(), tone.end(), image.rhythmTones[t].begin());
    }
    const auto tones = memory.Bytes(InstrumentArea::ToneTemp);
    for (int n = 0; n < kToneTempCount; ++n) {
        std::copy_n(tones.begin() + static_cast<std::ptrdiff_t>(n) * kToneRecordSize,
                    kToneRecordSize, image.tones[n].begin());
    }
}

} // namespace varnock
