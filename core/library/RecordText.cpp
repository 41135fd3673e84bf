/*
 * Describes a data set by finding its address in a table of record areas. RecordText turns the
 * start and the last byte into record numbers, labels the slots, and adds a name only when a
 * single record is covered from its first byte. Timbres hold no name of their own here, so they
 * show the tone they refer to, looked up in the caller's table or the built-in one.
 */
#include "core/library/RecordText.h"

#include <algorithm>
#include <cstdio>

#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

enum class NameKind { Tone, Patch, Timbre };

struct RecordArea {
    SynthAddress start;
    int count;
    std::uint32_t stride; // bytes from one record to the next
    const char* area;
    const char* slotFormat; // nullptr: memory slot labels; "": the area has one record
    NameKind name;
};

// Searched in order, first match wins. Tone memory steps by its slot size, not by the record size
// used for the tone temp row.
constexpr RecordArea kRecordAreas[] = {
    {kTimbreTempStart, kPartCount, kTimbreTempRecordSize, "Timbre temp", "%d", NameKind::Timbre},
    {kPatchTempStart, 1, kPatchRecordSize, "Patch temp", "", NameKind::Patch},
    {kToneTempStart, kToneTempCount, kToneRecordSize, "Tone temp", "%d", NameKind::Tone},
    {kTimbreMemoryStart, kMemorySlotCount, kTimbreMemoryRecordSize, "Timbre mem", nullptr,
     NameKind::Timbre},
    {kPatchMemoryStart, kMemorySlotCount, kPatchRecordSize, "Patch mem", nullptr, NameKind::Patch},
    {kToneMemoryStart, kToneMemoryCount, kToneMemorySlotSize, "Tone mem", "i%02d", NameKind::Tone},
};

// record counts from 0 and the formats show it from 1, so record 4 with "i%02d" reads "i05". An
// empty format gives empty text, which Joined then leaves out together with its blank.
std::string SlotText(const RecordArea& area, int record) {
    char text[kSlotLabelSize + 4];
    if (area.slotFormat == nullptr) {
        return SlotLabel(record, text);
    }
    std::snprintf(text, sizeof text, area.slotFormat, record + 1);
    return text;
}

// Characters up to a zero byte, trailing blanks left out.
std::string NameText(const std::uint8_t* data, int size) {
    std::string name;
    for (int i = 0; i < size && data[i] != 0; ++i) {
        name += static_cast<char>(data[i]);
    }
    // For a name of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Filled at the first call and shared from then on; the language makes this initialization happen
// once even with several threads.
const ToneNameTable& BuiltInToneNames() {
    static const ToneNameTable table = [] {
        ToneNameTable made{};
        InitToneNames(made);
        return made;
    }();
    return table;
}

// "a05 Name": the tone a timbre record refers to.
std::string TimbreToneText(const std::uint8_t* data, const ToneNameTable* names) {
    const int group = data[kTimbreToneGroup];
    const int number = data[kTimbreToneNumber];
    char ref[8];
    std::snprintf(ref, sizeof ref, "%s%02d", ToneGroupLetter(group).data(), number + 1);
    const ToneNameTable& table = names ? *names : BuiltInToneNames();
    const std::string_view name = ToneName(table, group, number);
    std::string text = ref;
    // Without a caller's table, a tone of kGroupI shows just its reference, because the built-in
    // table cannot know what that group holds in the user's data. An empty name or "?" is left out
    // as well.
    if (!name.empty() && name != "?" && (names || group != kGroupI)) {
        text += ' ' + NameText(reinterpret_cast<const std::uint8_t*>(name.data()),
                               static_cast<int>(name.size()));
    }
    return text;
}

// The record's name, when the data holds it from the record's start.
std::string RecordName(const RecordArea& area, const std::uint8_t* data, std::uint32_t length,
                       const ToneNameTable* names) {
    switch (area.name) {
    case NameKind::Tone:
        return length >= kToneNameLength ? NameText(data + kToneName, kToneNameLength) : "";
    case NameKind::Patch:
        // The whole name must lie inside the data; a data set ending in the middle of it gets no
        // name rather than a part.
        return length >= kPatchName + kPatchNameLength
                   ? NameText(data + kPatchName, kPatchNameLength)
                   : "";
    case NameKind::Timbre:
        return length > kTimbreToneNumber ? TimbreToneText(data, names) : "";
    }
    return "";
}

std::string Joined(std::string text, const std::string& more) {
    if (!more.empty()) {
        text += ' ' + more;
    }
    return text;
}

} // namespace

std::string RecordText(SynthAddress address, std::uint32_t length, const std::uint8_t* data,
                       const ToneNameTable* names) {
    // Addresses are compared in linear form so that differences are byte counts and can be divided
    // by the stride.
    const std::uint32_t at = LinearAddress(address);
    for (const RecordArea& area : kRecordAreas) {
        const std::uint32_t start = LinearAddress(area.start);
        const std::uint32_t end = start + area.count * area.stride;
        if (at < start || at >= end) {
            continue;
        }
        const auto first = static_cast<int>((at - start) / area.stride);
        // A length of 0 counts as one byte, and data running past the area is cut at its last
        // record. With a stride of 8, 16 bytes from the area's start end at byte 15, which is
        // record 1, so the text names slots 0 and 1 as a range.
        const std::uint32_t lastByte = std::min(at + std::max(length, 1u) - 1, end - 1);
        const auto last = static_cast<int>((lastByte - start) / area.stride);
        std::string text = Joined(area.area, SlotText(area, first));
        if (last != first) {
            return text + " to " + SlotText(area, last);
        }
        // The name offsets count from the start of a record, so data that begins inside one would
        // give the wrong bytes as its name.
        const bool fromStart = at == start + first * area.stride;
        return fromStart && data ? Joined(text, RecordName(area, data, length, names)) : text;
    }
    return "";
}

} // namespace varnock
