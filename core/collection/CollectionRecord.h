#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/synth/SynthAddress.h"

namespace varnock {

// What a record of the instrument's memory holds.
enum class RecordKind : int { Tone = 0, Timbre = 1, Patch = 2, System = 3 };

// "tone", "timbre", "patch", "system": the words the index and the command
// line use.
std::string_view RecordKindWord(RecordKind kind);
// The kind a word names, or false.
bool RecordKindFromWord(std::string_view word, RecordKind& kind);

// One whole record found in a library file.
struct CollectionRecord {
    RecordKind kind = RecordKind::Tone;
    // Printable characters of the record's name; empty for kinds without one.
    std::string name;
    // Where it lives in the instrument: "tone memory i05", "patch A11 - 1".
    std::string position;
    // Its own address, also when it came inside a longer data set.
    SynthAddress address = 0;
    std::vector<std::uint8_t> bytes;
    // The data set of the file it came from, counted from 0.
    int dataSet = 0;
    // Digest of every byte, and of the bytes without the name, so that a
    // renamed copy has another first and the same second.
    std::uint64_t fullPrint = 0;
    std::uint64_t soundPrint = 0;
};

} // namespace varnock
