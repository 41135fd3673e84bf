#pragma once

#include <cstdint>
#include <vector>

#include "core/synth/SynthAddress.h"

namespace varnock {

class LibraryList;
struct MidiLink;

// A request carries its size in 8 bits, so longer entries are read back in
// pieces of this size.
constexpr int kReadBackPiece = 128;

// Whether length bytes at address lie in one writable area of the
// instrument's memory map; a library may hold data sets for other models.
bool InstrumentHolds(SynthAddress address, int length);

// Asks the instrument for length bytes at address, piece by piece, without
// a box; false at the first piece it does not send.
bool RequestRange(const MidiLink& link, SynthAddress address, int length,
                  std::uint8_t* destination);

constexpr int kLoadVerified = 0;
// Ends the confirmation of a store or load whose read-back matched.
constexpr const char* kVerifiedSuffix = ", verified";
constexpr int kLoadNotVerified = 4;
constexpr const char* kLoadNoAnswerText =
    "The instrument stopped answering, so what was loaded could not be read back.";
constexpr const char* kLoadNotVerifiedText =
    "The instrument does not hold what was loaded at %s. A real instrument ignores memory "
    "writes while its memory protect is on: switch it off and load again.";

// What a read-back found: the addresses of the entries the instrument holds
// otherwise or did not send, in library order, and whether it stopped
// answering (kSilentRequests pieces in a row), after which the rest was not
// asked for.
struct ReadBackCheck {
    std::vector<SynthAddress> unmatched;
    bool silent = false;
};

// Reads the entries of library that lie in the memory slots or the system
// area back from the instrument and compares with what the library leaves
// there (a later entry over an earlier one wins). Entries for memory the
// instrument does not have are left out. The temporary areas are left out,
// as the instrument itself reloads the tone temporary areas when a timbre
// or patch is written. No box: an unanswered piece is a mismatch.
ReadBackCheck CheckReadBack(const MidiLink& link, const LibraryList& library);

// The same after a load, with a box naming the addresses when any differ,
// or saying the instrument stopped answering.
int VerifyLoad(const MidiLink& link, const LibraryList& library, void* owner);

} // namespace varnock
