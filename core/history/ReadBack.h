#pragma once

#include <vector>

#include "core/synth/SynthAddress.h"

namespace varnock {

class LibraryList;
struct MidiLink;

// A request carries its size in 8 bits, so longer entries are read back in
// pieces of this size.
constexpr int kReadBackPiece = 128;

constexpr int kLoadVerified = 0;
constexpr int kLoadNotVerified = 4;
constexpr const char* kLoadNotVerifiedText =
    "The instrument does not hold what was loaded at %s. A real instrument ignores memory "
    "writes while its memory protect is on: switch it off and load again.";

// Reads the entries of library that lie in the memory slots or the system
// area back from the instrument and compares: the addresses of those it
// holds otherwise or did not send, in library order. The temporary areas
// are left out, as the instrument itself reloads the tone temporary areas
// when a timbre or patch is written. No box: an unanswered piece is a
// mismatch.
std::vector<SynthAddress> UnmatchedEntries(const MidiLink& link, const LibraryList& library);

// The same after a load, with a box naming the addresses when any differ.
int VerifyLoad(const MidiLink& link, const LibraryList& library, void* owner);

} // namespace varnock
