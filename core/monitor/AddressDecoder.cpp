/*
 * Puts the target of a data set or request into words on the caller's line. LocateByte turns the
 * address into area, record and offset, and AppendMemoryPosition then tries the most specific
 * wording first: the destination of a write request, one whole parameter, a single byte. What fits
 * none of these becomes a byte range, with the record's name if the data covers it. The helpers
 * keep no state between calls.
 */
#include "core/monitor/AddressDecoder.h"

#include <cstdio>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/MemoryWords.h"

namespace varnock {
namespace {

// form must hold exactly one int conversion. Text past 63 characters is cut, so longer strings are
// appended to line directly.
void AppendFormat(std::string& line, const char* form, int value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    line += text;
}

bool IsTone(MemoryArea area) {
    return area == MemoryArea::ToneTemp || area == MemoryArea::ToneMemory;
}

bool IsWriteRequest(MemoryArea area) {
    return area == MemoryArea::WriteTone || area == MemoryArea::WriteTimbre ||
           area == MemoryArea::WritePatch;
}

void AppendWriteTarget(std::string& line, MemoryArea area, std::uint8_t slot) {
    const MemoryArea target = area == MemoryArea::WriteTone     ? MemoryArea::ToneMemory
                              : area == MemoryArea::WriteTimbre ? MemoryArea::TimbreMemory
                                                                : MemoryArea::PatchMemory;
    // Relies on RecordWords starting with a capital A-Z: the shift turns 'T' into 't' so the words
    // can follow "into" in mid-sentence.
    std::string words = RecordWords(target, slot);
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
    line += " into " + words;
}

// Where in a tone record: ", partial 2" for a partial byte.
void AppendToneSection(std::string& line, const MemorySpot& at) {
    // Bytes before kToneCommonSize belong to the whole tone and name no partial. The first byte
    // after them gives 0 / kPartialRecordSize + 1, partial 1.
    if (IsTone(at.area) && at.offset >= kToneCommonSize && at.offset < kToneRecordSize) {
        AppendFormat(line, ", partial %d",
                     static_cast<int>((at.offset - kToneCommonSize) / kPartialRecordSize) + 1);
    }
}

// The byte's offset in its partial, or in its record outside the partials.
std::uint32_t ShownOffset(const MemorySpot& at) {
    if (IsTone(at.area) && at.offset >= kToneCommonSize && at.offset < kToneRecordSize) {
        // Uses the same bounds as AppendToneSection, so the number restarts at 0 in each partial
        // that function names.
        return (at.offset - kToneCommonSize) % kPartialRecordSize;
    }
    return at.offset;
}

// ": Part 1 volume = 80" when the data holds exactly one parameter.
bool AppendWholeField(std::string& line, const MemorySpot& at, std::span<const std::uint8_t> data) {
    const std::optional<ParameterField> field = FieldAt(at);
    // The data must begin on the field's first byte and have its exact length. Half a field, or
    // one with neighbours, is refused before line is touched, so the caller can still choose
    // another wording.
    if (!field || field->first != at.offset || field->length != data.size()) {
        return false;
    }
    line += ": " + field->name + " = " + FieldValue(*field, data);
    line += field->unit;
    return true;
}

// The record's name when the data holds all of it.
void AppendRecordName(std::string& line, const MemorySpot& at, std::span<const std::uint8_t> data) {
    const std::uint32_t nameStart = IsTone(at.area) ? kToneName : kPatchName;
    if (!IsTone(at.area) && at.area != MemoryArea::PatchTemp &&
        at.area != MemoryArea::PatchMemory) {
        return;
    }
    const std::optional<ParameterField> name = FieldAt({at.area, at.record, nameStart});
    // The first offset test also keeps the unsigned nameStart - at.offset below from wrapping when
    // the data begins after the name.
    if (!name || at.offset > nameStart || at.offset + data.size() < nameStart + name->length) {
        return;
    }
    line += ' ' + FieldValue(*name, data.subspan(nameStart - at.offset));
}

} // namespace

void AppendMemoryPosition(std::string& line, SynthAddress address, std::uint32_t size,
                          std::span<const std::uint8_t> data) {
    const MemorySpot at = LocateByte(address);
    if (at.area == MemoryArea::Unknown) {
        AppendFormat(line, "address 0x%06X", static_cast<int>(address));
        AppendFormat(line, ", %d bytes", static_cast<int>(size));
        return;
    }
    line += RecordWords(at.area, at.record);
    // The slot number is the first data byte, so a request, which brings no data, is worded as an
    // ordinary position instead.
    if (IsWriteRequest(at.area) && at.offset == 0 && !data.empty()) {
        AppendWriteTarget(line, at.area, data[0]);
        return;
    }
    AppendToneSection(line, at);
    // A request has size set but data empty, so it gets neither a value here nor in the one-byte
    // case. Asking for one byte at offset 5 ends as "bytes 5-5".
    if (data.size() == size && AppendWholeField(line, at, data)) {
        return;
    }
    if (size == 1 && data.size() == 1) {
        AppendFormat(line, ": byte %d", static_cast<int>(ShownOffset(at)));
        AppendFormat(line, " = %d", data[0]);
        return;
    }
    // The range counts from the start of the record, even after a partial was named, and its end
    // is inclusive: offset 10 with size 4 gives 10-13.
    AppendFormat(line, ", bytes %d", static_cast<int>(at.offset));
    AppendFormat(line, "-%d", static_cast<int>(at.offset + size - 1));
    AppendRecordName(line, at, data);
}

} // namespace varnock
