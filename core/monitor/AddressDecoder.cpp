/*
 * Turns an instrument address, with the data sent to it if there is any, into readable text for a
 * monitor line. Locate finds the area, record and byte offset, and the Append functions then add
 * their pieces to the same string from left to right. A single byte is shown with its field and
 * value, a longer block as a byte range with the record's name when the data covers it, and a
 * write request with its target slot. An address outside the table is printed as a number.
 */
#include "core/monitor/AddressDecoder.h"

#include <cstdio>
#include <string_view>

#include "core/instrument/InstrumentMemory.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"
#include "core/synth/ToneRecord.h"
#include "core/synth/WordLists.h"
#include "core/tone/ToneParameterTable.h"
#include "core/tone/ValueFormat.h"

namespace varnock {
namespace {

enum class Area {
    System,
    TimbreTemp,
    PatchTemp,
    ToneTemp,
    TimbreMemory,
    PatchMemory,
    ToneMemory,
    WriteTone,
    WriteTimbre,
    WritePatch,
    Unknown,
};

struct AreaSpan {
    Area area;
    SynthAddress start;
    std::uint32_t recordSize;
    std::uint32_t records;
};

constexpr std::uint32_t kWriteRequestRecords = 8;

// Starts are instrument addresses, while sizes and counts are plain numbers of bytes and records.
// Locate takes the first row that fits. A new area also needs a case in AppendRecord, or its lines
// will lack a name.
constexpr std::array<AreaSpan, 10> kAreas{{
    {Area::System, kSystemAreaStart, kSystemAreaSize, 1},
    {Area::TimbreTemp, kTimbreTempStart, kTimbreTempRecordSize, kPartCount},
    {Area::PatchTemp, kPatchTempStart, kPatchRecordSize, 1},
    {Area::ToneTemp, kToneTempStart, kToneRecordSize, kToneTempCount},
    {Area::TimbreMemory, kTimbreMemoryStart, kTimbreMemoryRecordSize, kMemorySlotCount},
    {Area::PatchMemory, kPatchMemoryStart, kPatchRecordSize, kMemorySlotCount},
    {Area::ToneMemory, kToneMemoryStart, kToneMemorySlotSize, kToneMemoryCount},
    {Area::WriteTone, kWriteRequestTone, kWriteRequestSize, kWriteRequestRecords},
    {Area::WriteTimbre, kWriteRequestTimbre, kWriteRequestSize, kPartCount},
    {Area::WritePatch, kWriteRequestPatch, kWriteRequestSize, 1},
}};

// The record an address falls in and the byte of it.
struct Position {
    // The defaults are what Locate returns when no area fits, so callers must test for Unknown
    // before using record or offset.
    Area area = Area::Unknown;
    int record = 0;
    std::uint32_t offset = 0;
};

// Works on linear addresses so that subtraction and division count bytes. With records of 246
// bytes, an address 500 bytes past the start gives record 2, offset 8. The end of a span is
// exclusive, so the byte after the last record belongs to the next area or to none.
Position Locate(SynthAddress address) {
    const std::uint32_t linear = LinearAddress(address);
    for (const AreaSpan& span : kAreas) {
        const std::uint32_t start = LinearAddress(span.start);
        if (linear >= start && linear < start + span.recordSize * span.records) {
            const std::uint32_t into = linear - start;
            return {span.area, static_cast<int>(into / span.recordSize), into % span.recordSize};
        }
    }
    return {};
}

// The form must take exactly one int, which is why texts with two numbers are built by two calls.
// Output beyond 63 characters is cut off, not overrun.
void AppendFormat(std::string& line, const char* form, int value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    line += text;
}

void AppendSlot(std::string& line, int slot) {
    char label[16];
    line += SlotLabel(slot, label);
}

void AppendToneMemorySlot(std::string& line, int tone) {
    // Records count from 0 and labels from 1, so record 0 reads i01.
    AppendFormat(line, "i%02d", tone + 1);
}

// The area and record, as "Tone temp 3" or "Patch memory A11 - 1".
void AppendRecord(std::string& line, const Position& at) {
    switch (at.area) {
    case Area::System:
        line += "System";
        break;
    case Area::TimbreTemp:
        AppendFormat(line, "Timbre temp part %d", at.record + 1);
        break;
    case Area::PatchTemp:
        line += "Patch temp";
        break;
    case Area::ToneTemp:
        AppendFormat(line, "Tone temp %d", at.record + 1);
        break;
    case Area::TimbreMemory:
        line += "Timbre memory ";
        AppendSlot(line, at.record);
        break;
    case Area::PatchMemory:
        line += "Patch memory ";
        AppendSlot(line, at.record);
        break;
    case Area::ToneMemory:
        line += "Tone memory ";
        AppendToneMemorySlot(line, at.record);
        break;
    case Area::WriteTone:
        AppendFormat(line, "Write request tone temp %d", at.record + 1);
        break;
    case Area::WriteTimbre:
        AppendFormat(line, "Write request timbre temp part %d", at.record + 1);
        break;
    case Area::WritePatch:
        line += "Write request patch temp";
        break;
    // Adds nothing; AppendMemoryPosition has already dealt with unknown addresses before it calls
    // this.
    case Area::Unknown:
        break;
    }
}

bool IsTone(Area area) {
    return area == Area::ToneTemp || area == Area::ToneMemory;
}

bool IsPatch(Area area) {
    return area == Area::PatchTemp || area == Area::PatchMemory;
}

bool IsWriteRequest(Area area) {
    return area == Area::WriteTone || area == Area::WriteTimbre || area == Area::WritePatch;
}

void AppendNamed(std::string& line, std::string_view name, const std::string& value) {
    line += name;
    line += " = ";
    line += value;
}

void AppendByteValue(std::string& line, std::uint32_t offset, std::uint8_t value) {
    AppendFormat(line, "byte %d", static_cast<int>(offset));
    AppendFormat(line, " = %d", value);
}

void AppendToneCommonByte(std::string& line, std::uint32_t offset, std::uint8_t value) {
    line += "common: ";
    switch (offset) {
    case kToneStructure12:
        AppendNamed(line, "Structure 1-2", NumberText(value, 1));
        return;
    case kToneStructure34:
        AppendNamed(line, "Structure 3-4", NumberText(value, 1));
        return;
    case kTonePartialMute:
        AppendNamed(line, "Partial Mute", NumberText(value, 0));
        return;
    case kToneEnvMode:
        AppendNamed(line, "ENV Mode", std::string(Word(WordList::EnvMode, value)));
        return;
    // The remaining common bytes are taken as name characters, so a further common field needs its
    // own case above.
    default:
        AppendNamed(line, "Name character", NumberText(value, 0));
    }
}

// The offset counts from the start of a partial, so one parameter table serves all partials.
// Offsets without an entry must leave before ToneParameterAt, whose result is dereferenced
// unchecked.
void AppendPartialByte(std::string& line, std::uint32_t offset, std::uint8_t value) {
    const int entry = ToneParameterForOffset(static_cast<int>(offset));
    if (entry == kNoParameter) {
        AppendByteValue(line, offset, value);
        return;
    }
    const ToneParameter& parameter = *ToneParameterAt(entry);
    AppendNamed(line, parameter.name, FormatParameter(parameter, value));
}

// Where in a tone record: ", partial 2" for a partial byte.
void AppendToneSection(std::string& line, std::uint32_t offset) {
    // Common bytes belong to no partial, and neither do bytes past the tone record. An offset of
    // kToneCommonSize + kPartialRecordSize is the first byte of partial 2.
    if (offset >= kToneCommonSize && offset < kToneRecordSize) {
        AppendFormat(line, ", partial %d",
                     static_cast<int>((offset - kToneCommonSize) / kPartialRecordSize) + 1);
    }
}

void AppendToneByte(std::string& line, std::uint32_t offset, std::uint8_t value) {
    line += ": ";
    if (offset < kToneCommonSize) {
        AppendToneCommonByte(line, offset, value);
    } else if (offset < kToneRecordSize) {
        // The remainder drops the partial's number, which AppendToneSection has already written to
        // the line.
        AppendPartialByte(line, (offset - kToneCommonSize) % kPartialRecordSize, value);
    } else {
        AppendByteValue(line, offset, value);
    }
}

std::string SystemValue(std::uint32_t offset, std::uint8_t value) {
    if (offset == kSystemMasterTune) {
        return TuneText(value) + " Hz";
    }
    if (offset == kSystemReverbMode) {
        return std::string(Word(WordList::ReverbMode, value));
    }
    // Covers one channel byte per part plus one more for R. Values 0-15 are channels, and from 16
    // up the part is shown as Off.
    if (offset >= kSystemReceiveChannel && offset < kSystemReceiveChannel + kPartCount + 1) {
        return value < 16 ? NumberText(value, 1) : "Off";
    }
    return NumberText(value, 0);
}

// "Partial Reserve 3", "Volume R": the part a per-part field belongs to.
std::string SystemField(std::uint32_t offset) {
    struct Field {
        std::uint32_t first;
        std::uint32_t count;
        const char* name;
    };
    // The count tells how many consecutive bytes share a name. Fields of 9 have a last entry for
    // R, whereas Panpot has 8 and so never gets that suffix.
    constexpr std::array<Field, 8> kFields{{
        {kSystemMasterTune, 1, "Master Tune"},
        {kSystemReverbMode, 1, "Reverb Mode"},
        {kSystemReverbTime, 1, "Reverb Time"},
        {kSystemReverbLevel, 1, "Reverb Level"},
        {kSystemPartialReserve, 9, "Partial Reserve"},
        {kSystemReceiveChannel, 9, "Receive Channel"},
        {kSystemVolume, 9, "Volume"},
        {kSystemPanpot, 8, "Panpot"},
    }};
    for (const Field& field : kFields) {
        if (offset < field.first || offset >= field.first + field.count) {
            continue;
        }
        std::string name = field.name;
        if (field.count > 1) {
            // Turns the offset into a part index from 0: kSystemVolume + 2 gives "Volume 3", and
            // kSystemVolume + 8 gives "Volume R". Fields of a single byte keep the bare name.
            const std::uint32_t part = offset - field.first;
            name += part == kPartCount ? std::string(" R") : " " + std::to_string(part + 1);
        }
        return name;
    }
    // Offsets that no field claims are still shown, by number.
    return "byte " + std::to_string(offset);
}

void AppendSystemByte(std::string& line, std::uint32_t offset, std::uint8_t value) {
    line += ": ";
    AppendNamed(line, SystemField(offset), SystemValue(offset, value));
}

// Must be called with one of the three write request areas, since whatever is not WriteTone or
// WriteTimbre is worded as a patch. The slot counts from 0.
void AppendWriteTarget(std::string& line, Area area, std::uint8_t slot) {
    line += " into ";
    if (area == Area::WriteTone) {
        line += "tone memory ";
        AppendToneMemorySlot(line, slot);
        return;
    }
    line += area == Area::WriteTimbre ? "timbre memory " : "patch memory ";
    AppendSlot(line, slot);
}

void AppendSingleByte(std::string& line, const Position& at, std::uint8_t value) {
    if (IsTone(at.area)) {
        AppendToneByte(line, at.offset, value);
    } else if (at.area == Area::System) {
        AppendSystemByte(line, at.offset, value);
    } else {
        line += ": ";
        AppendByteValue(line, at.offset, value);
    }
}

// The name a data set carries when it covers the record's whole name field.
void AppendRecordName(std::string& line, const Position& at, std::span<const std::uint8_t> data) {
    std::uint32_t nameStart = 0;
    std::uint32_t nameLength = 0;
    if (IsTone(at.area)) {
        nameStart = kToneName;
        nameLength = kToneNameSize;
    } else if (IsPatch(at.area)) {
        nameStart = kPatchName;
        nameLength = kPatchNameLength;
    } else {
        return;
    }
    // The data must start at or before the name and reach its end, or no name is shown. For a
    // 10-byte name at offset 0, data from offset 0 needs 10 bytes or more, and data from offset 1
    // never qualifies. The check also keeps the index below from going negative or past the data.
    if (at.offset > nameStart || at.offset + data.size() < nameStart + nameLength) {
        return;
    }
    line += " \"";
    for (std::uint32_t i = 0; i < nameLength; ++i) {
        const std::uint8_t c = data[nameStart - at.offset + i];
        // Bytes outside printable ASCII become a question mark, so control characters cannot upset
        // the line.
        line += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    line += '"';
}

void AppendRange(std::string& line, const Position& at, std::uint32_t size,
                 std::span<const std::uint8_t> data) {
    AppendFormat(line, ", bytes %d", static_cast<int>(at.offset));
    // The last byte is inclusive: 4 bytes from offset 8 read "bytes 8-11". A block that runs on
    // into the next record keeps counting from the start of the first.
    AppendFormat(line, "-%d", static_cast<int>(at.offset + size - 1));
    AppendRecordName(line, at, data);
}

} // namespace

void AppendMemoryPosition(std::string& line, SynthAddress address, std::uint32_t size,
                          std::span<const std::uint8_t> data) {
    const Position at = Locate(address);
    if (at.area == Area::Unknown) {
        // Shows the address as it was passed in, not its linear form.
        AppendFormat(line, "address 0x%06X", static_cast<int>(address));
        AppendFormat(line, ", %d bytes", static_cast<int>(size));
        return;
    }
    AppendRecord(line, at);
    // The first data byte names the target slot, so a request without data, or one at a later
    // offset, falls through to the byte forms below.
    if (IsWriteRequest(at.area) && at.offset == 0 && !data.empty()) {
        AppendWriteTarget(line, at.area, data[0]);
        return;
    }
    if (IsTone(at.area)) {
        AppendToneSection(line, at.offset);
    }
    // Both sizes are tested because a one-byte message may come without data; it then has no value
    // to show and is written as a range.
    if (size == 1 && data.size() == 1) {
        AppendSingleByte(line, at, data[0]);
    } else {
        AppendRange(line, at, size, data);
    }
}

} // namespace varnock
