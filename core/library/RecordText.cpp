/*
 * Describes in words which memory records a data set covers. RecordText finds the first record
 * from the address and the last from address and length; only when both are the same, and the data
 * starts at the record's first byte, does it look for the name inside.
 */
#include "core/library/RecordText.h"

#include <optional>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/MemoryWords.h"

namespace varnock {

namespace {

// Relies on the order of MemoryArea: an enumerator put between TimbreTemp and ToneMemory counts as
// slotted too.
bool Slotted(MemoryArea area) {
    return area >= MemoryArea::TimbreTemp && area <= MemoryArea::ToneMemory;
}

// Where the field that names a record starts in it.
std::uint32_t NameOffset(MemoryArea area) {
    switch (area) {
    case MemoryArea::ToneTemp:
    case MemoryArea::ToneMemory:
        return kToneName;
    case MemoryArea::PatchTemp:
    case MemoryArea::PatchMemory:
        return kPatchName;
    default:
        return kTimbreToneGroup;
    }
}

// The record's name, when the data holds it from the record's start.
std::string RecordName(const MemorySpot& at, const std::uint8_t* data, std::uint32_t length,
                       const ToneNameTable* names) {
    const std::optional<ParameterField> field = FieldAt({at.area, at.record, NameOffset(at.area)});
    // The whole name must be there: a name in bytes 0 to 9 needs a length of at least 10.
    if (!field || length < field->first + field->length) {
        return "";
    }
    const std::span<const std::uint8_t> bytes(data + field->first, field->length);
    return field->kind == FieldKind::Name ? NameWords(bytes) : FieldValue(*field, bytes, names);
}

} // namespace

std::string RecordText(SynthAddress address, std::uint32_t length, const std::uint8_t* data,
                       const ToneNameTable* names) {
    const MemorySpot at = LocateByte(address);
    if (!Slotted(at.area)) {
        return "";
    }
    std::string text = RecordWords(at.area, at.record);
    const int last = LastRecord(address, length);
    if (last != at.record) {
        return text + " to " + SlotWords(at.area, last);
    }
    // RecordName counts its offsets from the record's start, so data that begins later would give
    // it the wrong bytes.
    if (at.offset != 0 || data == nullptr) {
        return text;
    }
    const std::string name = RecordName(at, data, length, names);
    return name.empty() ? text : text + ' ' + name;
}

} // namespace varnock
