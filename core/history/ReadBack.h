#pragma once

#include <vector>

#include "core/synth/SynthAddress.h"

namespace varnock {

class LibraryList;
struct MidiLink;

// A request carries its size in 8 bits, so longer entries are read back in
// pieces of this size.
constexpr int kReadBackPiece = 128;

// Reads every entry of library back from the instrument and compares: the
// addresses of the entries it holds otherwise or did not send, in library
// order. No box: an unanswered piece is a mismatch.
std::vector<SynthAddress> UnmatchedEntries(const MidiLink& link, const LibraryList& library);

} // namespace varnock
