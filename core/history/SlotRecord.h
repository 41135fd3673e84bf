#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/midi/RequestData.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

struct MidiLink;

enum class SlotKind : std::uint8_t { Patch, Timbre, Tone };

// The whole record of one memory slot before and after a store, so a step
// can write either back.
struct SlotRecord {
    SlotKind kind;
    int slot;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

SynthAddress SlotAddress(SlotKind kind, int slot);
int SlotRecordSize(SlotKind kind);
// "patch A11", "timbre B88", "tone i05".
std::string SlotText(SlotKind kind, int slot);
// The name a record carries; a timbre's is its tone's, looked up in memory.
std::string RecordName(SlotKind kind, const std::vector<std::uint8_t>& record,
                       const SynthMemory& memory);
// What a store into the slot writes there, as far as the image knows it: the
// temporary area it copies (of a timbre, the bytes the image keeps).
std::vector<std::uint8_t> StoredRecord(const SynthMemory& memory, SlotKind kind, int source);

// Asks the instrument for the slot's whole record, without a box.
RequestStatus RequestSlotRecord(const MidiLink& link, SlotKind kind, int slot,
                                std::vector<std::uint8_t>& record);

} // namespace varnock
