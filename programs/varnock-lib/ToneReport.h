#pragma once

#include <optional>
#include <ostream>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneRecord.h"

namespace varnock {
struct LibraryEntry;
}

namespace varnock::cli {

struct LibraryTone {
    SynthAddress address;
    ToneRecord tone;
};

// The tone a data set holds: a 246-byte data set, or the first 246 bytes
// of a 256-byte tone memory slot written whole; none for any other.
std::optional<LibraryTone> ToneOf(const LibraryEntry& entry);

// The tone's name, structures, mute bits and envelope mode, then each
// partial's waveform and every table parameter as "name: text".
void PrintTone(std::ostream& out, const LibraryTone& tone);

} // namespace varnock::cli
