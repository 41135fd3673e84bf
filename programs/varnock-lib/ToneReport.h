#pragma once

#include <ostream>
#include <vector>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneRecord.h"

namespace varnock {
class LibraryList;
}

namespace varnock::cli {

struct LibraryTone {
    SynthAddress address;
    ToneRecord tone;
};

// The tones a library holds: every 246-byte data set, and the first 246
// bytes of each 256-byte tone memory slot written whole.
std::vector<LibraryTone> LibraryTones(const LibraryList& library);

// The tone's name, structures, mute bits and envelope mode, then each
// partial's waveform and every table parameter as "name: text".
void PrintTone(std::ostream& out, const LibraryTone& tone);

} // namespace varnock::cli
