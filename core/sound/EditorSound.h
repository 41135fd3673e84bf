#pragma once

#include "core/sound/SoundImage.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

// The editor's own copy of the instrument as a sound, for rendering what an
// editor shows whatever instrument is connected. Both play on channel 1.
// Tone temporary area toneTemp alone, on part 1 with that part's timbre
// settings and every partial.
SoundImage ToneSound(const SynthMemory& memory, int toneTemp);
// The patch temporary area with its two tones, in Performance mode.
SoundImage PatchSound(const SynthMemory& memory);

} // namespace varnock
