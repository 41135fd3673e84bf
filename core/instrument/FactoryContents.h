#pragma once

#include "core/instrument/InstrumentMemory.h"

namespace varnock {

// Writes the instrument's factory memory: the preset tones under their
// built-in names, 64 memory tones, 128 timbres and 128 named patches that
// refer to existing tones, a system area with parts 1-8 on channels 1-8 and
// the rhythm part on channel 10, a rhythm setup that plays the 63 rhythm
// tones from B1 up, part timbres and the patch temporary area
// recalled from memory. The tone temporary areas are left to the
// instrument, which recalls them for its mode. The contents are generated,
// the same on every run, and every byte lies inside its parameter's range.
void FillFactoryContents(InstrumentMemory& memory);

} // namespace varnock
