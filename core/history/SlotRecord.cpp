/*
 * Maps a memory slot, given by its kind and zero-based number, to an address, a record size and a
 * display text, and gets the bytes of its record. RequestSlotRecord joins address and size to read
 * a slot from the instrument, while StoredRecord takes its bytes from the memory image. RecordName
 * works on bytes from either.
 */
#include "core/history/SlotRecord.h"

#include <algorithm>
#include <cstdio>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneNames.h"

namespace varnock {

SynthAddress SlotAddress(SlotKind kind, int slot) {
    switch (kind) {
    case SlotKind::Patch:
        return PatchMemoryAddress(slot);
    case SlotKind::Timbre:
        return TimbreMemoryAddress(slot);
    case SlotKind::Tone:
        break;
    }
    return ToneMemoryAddress(slot);
}

int SlotRecordSize(SlotKind kind) {
    switch (kind) {
    case SlotKind::Patch:
        return kPatchRecordSize;
    case SlotKind::Timbre:
        return kTimbreMemoryRecordSize;
    case SlotKind::Tone:
        break;
    }
    return kToneRecordSize;
}

std::string SlotText(SlotKind kind, int slot) {
    char text[32];
    if (kind == SlotKind::Tone) {
        std::snprintf(text, sizeof text, "tone i%02d", slot + 1);
        return text;
    }
    char label[kSlotLabelSize];
    // SlotLabel puts more than the bank and number into the buffer; the min below keeps a label
    // shorter than three characters from being read past its end.
    SlotLabel(slot, label);
    // The bank and number, without the program number.
    const std::string bankNumber(label,
                                 std::min<std::size_t>(3, std::char_traits<char>::length(label)));
    return (kind == SlotKind::Patch ? "patch " : "timbre ") + bankNumber;
}

std::string RecordName(SlotKind kind, const std::vector<std::uint8_t>& record,
                       const SynthMemory& memory) {
    std::string name;
    if (kind == SlotKind::Timbre) {
        // The record must reach past both tone reference bytes; its length is not checked here.
        name = ToneName(memory.toneNames, record[kTimbreToneGroup], record[kTimbreToneNumber]);
    } else {
        const int first = kind == SlotKind::Patch ? kPatchName : kToneName;
        const int length = kind == SlotKind::Patch ? kPatchNameLength : kToneNameLength;
        name.assign(record.begin() + first, record.begin() + first + length);
    }
    name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
    // For a name of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

std::vector<std::uint8_t> StoredRecord(const SynthMemory& memory, SlotKind kind, int source) {
    // A patch has a single temporary area, so source counts only for timbres (the part) and tones
    // (the area).
    if (kind == SlotKind::Patch) {
        return {memory.patchTemp.begin(), memory.patchTemp.end()};
    }
    if (kind == SlotKind::Timbre) {
        // The image keeps only the first bytes of a part's timbre.
        const auto& known = memory.partTimbres[source].bytes;
        return {known.begin(), known.end()};
    }
    return {memory.toneTemps[source].begin(), memory.toneTemps[source].end()};
}

RequestStatus RequestSlotRecord(const MidiLink& link, SlotKind kind, int slot,
                                std::vector<std::uint8_t>& record) {
    // RequestData fills the buffer through a raw pointer, so it needs its full size first. The
    // size therefore says nothing about success; only the status does.
    record.resize(static_cast<std::size_t>(SlotRecordSize(kind)));
    return RequestData(link, SlotAddress(kind, slot), SlotRecordSize(kind), record.data(),
                       TimeoutBox::None, false);
}

} // namespace varnock
