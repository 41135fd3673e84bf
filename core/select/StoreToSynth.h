#pragma once

#include "core/synth/SynthMemory.h"

namespace varnock {

struct MidiLink;

constexpr int kStoreDone = 0;
constexpr int kStoreBadArgument = 3; // nothing was sent

// Storing a temporary area into a memory slot is the instrument's own work:
// one write request (slot, 0) names the slot, and it is not answered. The
// image's summary of the slot is then updated by hand, so that the lists show
// the new contents without reading the instrument again. The temporary areas
// stay as they were. A slot or area out of range sends nothing.
int StorePatch(const MidiLink& link, SynthMemory& memory, int slot);
int StoreTimbre(const MidiLink& link, SynthMemory& memory, int part, int slot);
int StoreTone(const MidiLink& link, SynthMemory& memory, int n, int slot);

} // namespace varnock
