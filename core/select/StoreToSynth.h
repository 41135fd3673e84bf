#pragma once

#include "core/synth/SynthMemory.h"

namespace varnock {

struct MidiLink;

// How a store ended.
enum class StoreResult : int {
    Done = 0,
    Cancelled = 2,   // the user chose not to store without a backup
    BadArgument = 3, // nothing was sent
    NotVerified = 4, // the slot read back holds something else
};

// Storing a temporary area into a memory slot is the instrument's own work:
// one write request (slot, 0) names the slot, and it is not answered. The
// image's summary of the slot is then updated by hand, so that the lists show
// the new contents without reading the instrument again. The temporary areas
// stay as they were. A slot or area out of range sends nothing.
StoreResult StorePatch(const MidiLink& link, SynthMemory& memory, int slot);
StoreResult StoreTimbre(const MidiLink& link, SynthMemory& memory, int part, int slot);
StoreResult StoreTone(const MidiLink& link, SynthMemory& memory, int n, int slot);

} // namespace varnock
