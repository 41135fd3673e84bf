#pragma once

#include <span>

#include "core/synth/SynthAddress.h"
#include "core/tone/ChangedRuns.h"

namespace varnock {

// The tone temporary areas (bit n for area n) the instrument fills from its
// tone memory when runs of bytes are written at base: those of the parts
// whose timbre, and of the patch whose tone references, they touch.
unsigned ReloadedToneTemps(SynthAddress base, std::span<const ByteRun> runs);

} // namespace varnock
