/*
 * Turns places in the instrument's memory into words through two layers of tables. The area table
 * maps an address to an area, a record and an offset in it, and a table for the record's layout
 * then maps the offset to a parameter. The usual path is LocateByte, then FieldAt on the spot it
 * returns, then FieldValue on the field and its bytes. The record labels and the coverage list
 * read the area table too. Apart from one table of built-in tone names, made at first use, nothing
 * is kept between calls.
 */
#include "core/tone/MemoryWords.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/ToneParameterTable.h"
#include "core/tone/ValueFormat.h"

namespace varnock {
namespace {

constexpr int kWriteRequestRecords = 8;
constexpr int kPanpotCentre = 7;

// The records of an area lie back to back, recordSize bytes each. start is a packed address and
// must pass through LinearAddress before any arithmetic, while recordSize is a plain count of
// bytes.
struct AreaSpan {
    MemoryArea area;
    SynthAddress start;
    std::uint32_t recordSize;
    int records;
    const char* name;
    const char* slotFormat; // nullptr: memory slot labels; "": one record
    const char* coverage;   // the area in a list of areas
};

// The order of the rows is the order in which CoverageWords lists the areas, and a row's position
// is its index there. The array size is written out, so it has to grow with a new row. A new area
// also needs a case in FieldAt before its bytes have parameter names; the three write request
// areas have none.
constexpr std::array<AreaSpan, 10> kAreas{{
    {MemoryArea::System, kSystemAreaStart, kSystemAreaSize, 1, "System", "", "system"},
    {MemoryArea::TimbreTemp, kTimbreTempStart, kTimbreTempRecordSize, kPartCount, "Timbre temp",
     "%d", "part timbres"},
    {MemoryArea::PatchTemp, kPatchTempStart, kPatchRecordSize, 1, "Patch temp", "", "patch temp"},
    {MemoryArea::ToneTemp, kToneTempStart, kToneRecordSize, kToneTempCount, "Tone temp", "%d",
     "tone temp"},
    {MemoryArea::TimbreMemory, kTimbreMemoryStart, kTimbreMemoryRecordSize, kMemorySlotCount,
     "Timbre memory", nullptr, "timbre memory"},
    {MemoryArea::PatchMemory, kPatchMemoryStart, kPatchRecordSize, kMemorySlotCount, "Patch memory",
     nullptr, "patch memory"},
    {MemoryArea::ToneMemory, kToneMemoryStart, kToneMemorySlotSize, kToneMemoryCount, "Tone memory",
     "i%02d", "tone memory"},
    {MemoryArea::WriteTone, kWriteRequestTone, kWriteRequestSize, kWriteRequestRecords,
     "Write request tone temp", "%d", "write requests"},
    {MemoryArea::WriteTimbre, kWriteRequestTimbre, kWriteRequestSize, kPartCount,
     "Write request timbre temp", "%d", "write requests"},
    {MemoryArea::WritePatch, kWriteRequestPatch, kWriteRequestSize, 1, "Write request patch temp",
     "", "write requests"},
}};

// Returns nullptr for Unknown, which has no row, so callers test the result or rule that area out
// first.
const AreaSpan* SpanOf(MemoryArea area) {
    const auto* found = std::find_if(kAreas.begin(), kAreas.end(),
                                     [area](const AreaSpan& span) { return span.area == area; });
    return found == kAreas.end() ? nullptr : found;
}

// A row of one of the tables below: count fields in a row, one per part
// when count is above 1 (the last one the rhythm part when count is 9).
struct FieldRow {
    // Counted from the start of the record. The row covers count * length bytes from here.
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t length;
    const char* name;
    FieldKind kind;
    int shift;
    WordList words = WordList::OffOn;
    std::string_view unit = {};
};

// Pan has one field fewer than the three rows above it, so it never yields a "Part R". Its shift
// of -7 makes a stored 7 read as 0.
constexpr std::array<FieldRow, 8> kSystemFields{{
    {kSystemMasterTune, 1, 1, "Master tune", FieldKind::Tune, 0},
    {kSystemReverbMode, 1, 1, "Reverb mode", FieldKind::Words, 0, WordList::ReverbMode},
    {kSystemReverbTime, 1, 1, "Reverb time", FieldKind::Number, 1},
    {kSystemReverbLevel, 1, 1, "Reverb level", FieldKind::Number, 0},
    {kSystemPartialReserve, kPartCount + 1, 1, "partial reserve", FieldKind::Number, 0},
    {kSystemReceiveChannel, kPartCount + 1, 1, "receive channel", FieldKind::Channel, 0},
    {kSystemVolume, kPartCount + 1, 1, "volume", FieldKind::Number, 0},
    {kSystemPanpot, kPartCount, 1, "pan", FieldKind::Number, -kPanpotCentre},
}};

// Lower and upper fields come in pairs, the lower one first.
constexpr std::array<FieldRow, 15> kPatchFields{{
    {kPatchKeyMode, 1, 1, "Key mode", FieldKind::Words, 0, WordList::KeyMode},
    {kPatchSplitPoint, 1, 1, "Split point", FieldKind::Note, 12},
    {kPatchLowerTone, 1, kToneRefSize, "Lower tone", FieldKind::ToneRef, 0},
    {kPatchUpperTone, 1, kToneRefSize, "Upper tone", FieldKind::ToneRef, 0},
    {kPatchKeyShift, 2, 1, "key shift", FieldKind::Number, -24},
    {kPatchFineTune, 2, 1, "fine tune", FieldKind::Number, -50},
    {kPatchBenderRange, 2, 1, "bender range", FieldKind::Number, 0},
    {kPatchAssignMode, 2, 1, "assign mode", FieldKind::Words, 0, WordList::AssignMode},
    {kPatchReverbSwitch, 2, 1, "reverb switch", FieldKind::Words, 0, WordList::OffOn},
    {kPatchReverbMode, 1, 1, "Patch reverb mode", FieldKind::Words, 0, WordList::ReverbMode},
    {kPatchReverbTime, 1, 1, "Patch reverb time", FieldKind::Number, 1},
    {kPatchReverbLevel, 1, 1, "Patch reverb level", FieldKind::Number, 0},
    {kPatchBalance, 1, 1, "Balance", FieldKind::Number, 0},
    {kPatchLevel, 1, 1, "Patch volume", FieldKind::Number, 0},
    {kPatchName, 1, kPatchNameLength, "Patch name", FieldKind::Name, 0},
}};

// Each row has a count of 1, so RowName returns these names unchanged. The negative shifts move
// the zero point: a stored 24 reads as key shift 0 and a stored 50 as fine tune 0.
constexpr std::array<FieldRow, 6> kTimbreFields{{
    {kTimbreToneGroup, 1, kToneRefSize, "Tone", FieldKind::ToneRef, 0},
    {kTimbreKeyShift, 1, 1, "Key shift", FieldKind::Number, -24},
    {kTimbreFineTune, 1, 1, "Fine tune", FieldKind::Number, -50},
    {kTimbreBenderRange, 1, 1, "Bender range", FieldKind::Number, 0},
    {kTimbreAssignMode, 1, 1, "Assign mode", FieldKind::Words, 0, WordList::AssignMode},
    {kTimbreReverbSwitch, 1, 1, "Reverb switch", FieldKind::Words, 0, WordList::OffOn},
}};

// The order matters: ToneField skips the first five rows to reach the two partial rows at the end,
// so a row added to the common block changes that number too. The partial rows carry the offsets
// of the first partial and serve all the partials.
constexpr std::array<FieldRow, 7> kToneFields{{
    {kToneName, 1, kToneNameLength, "Tone name", FieldKind::Name, 0},
    {kToneStructure12, 1, 1, "Structure 1-2", FieldKind::Number, 1},
    {kToneStructure34, 1, 1, "Structure 3-4", FieldKind::Number, 1},
    {kTonePartialMute, 1, 1, "Partial Mute", FieldKind::Number, 0},
    {kToneEnvMode, 1, 1, "ENV Mode", FieldKind::Words, 0, WordList::EnvMode},
    {kToneCommonSize + kPartialWaveform, 1, 1, "Waveform", FieldKind::Number, 0},
    {kToneCommonSize + kPartialPcmWave, 1, 1, "PCM Wave", FieldKind::Number, 1},
}};

// "Part 3 volume", "Part R volume", "Lower key shift".
std::string RowName(const FieldRow& row, std::uint32_t index) {
    if (row.count == 1) {
        return row.name;
    }
    // A count of 2 is taken to mean lower and upper, so a row for exactly two parts can't be
    // written in these tables.
    if (row.count == 2) {
        return std::string(index == 0 ? "Lower " : "Upper ") + row.name;
    }
    // index counts from 0, so 2 gives "Part 3". Only rows with kPartCount + 1 fields reach the
    // index that gives R.
    const std::string part = index == kPartCount ? std::string("R") : std::to_string(index + 1);
    return "Part " + part + " " + row.name;
}

// Finds the field that covers offset, which may point into the middle of it; the result's first is
// the field's own start. Returns nullopt where no row covers the byte.
std::optional<ParameterField> FromRows(std::span<const FieldRow> rows, std::uint32_t offset) {
    for (const FieldRow& row : rows) {
        const std::uint32_t end = row.first + row.count * row.length;
        if (offset < row.first || offset >= end) {
            continue;
        }
        // For a row with first 10, count 3 and length 2, offset 13 gives index 1, and the field
        // then starts at 12.
        const std::uint32_t index = (offset - row.first) / row.length;
        ParameterField field;
        field.name = RowName(row, index);
        field.first = row.first + index * row.length;
        field.length = row.length;
        field.kind = row.kind;
        field.shift = row.shift;
        field.words = row.words;
        field.unit = row.unit;
        return field;
    }
    return std::nullopt;
}

// Names a byte of a tone. The common block is looked up in kToneFields; a partial's byte is tried
// in the tone parameter table first and in the last rows of kToneFields after that.
std::optional<ParameterField> ToneField(std::uint32_t offset) {
    if (offset < kToneCommonSize) {
        return FromRows(kToneFields, offset);
    }
    // LocateByte divides tone memory by the slot size, not by the tone record size, so an offset
    // beyond the record must not be taken for a further partial.
    if (offset >= kToneRecordSize) {
        return std::nullopt;
    }
    // With a common block of 14 bytes and partials of 58, offset 80 gives (80 - 14) / 58 = 1, the
    // second partial, which starts at 72, so the byte is its number 8.
    const int partial = static_cast<int>((offset - kToneCommonSize) / kPartialRecordSize);
    const std::uint32_t start = PartialStart(partial);
    const int entry = ToneParameterForOffset(static_cast<int>(offset - start));
    std::optional<ParameterField> field;
    if (entry != kNoParameter) {
        field = ParameterField{};
        field->name = std::string(ToneParameterAt(entry)->name);
        field->first = offset;
        field->kind = FieldKind::ToneEntry;
        // For this kind shift is no number to add but the table entry, which FieldValue uses to
        // find the parameter again.
        field->shift = entry;
    } else {
        // The offset is moved back to the first partial, where the rows have their offsets.
        field = FromRows(std::span(kToneFields).subspan(5), offset - start + kToneCommonSize);
        if (field) {
            // Undoes that move, so first points into the real partial. The offset itself is the
            // field's start because both rows are one byte long.
            field->first = offset;
        }
    }
    // Fields of the common block returned earlier and keep a partial of -1.
    if (field) {
        field->partial = partial;
    }
    return field;
}

// The table is filled on the first call and kept for the rest of the run, so the reference stays
// valid.
const ToneNameTable& BuiltInToneNames() {
    static const ToneNameTable table = [] {
        ToneNameTable made{};
        InitToneNames(made);
        return made;
    }();
    return table;
}

// "a05 ElecPiano1": a tone group and number, and the tone's name when known.
std::string ToneRefText(int group, int number, const ToneNameTable* names) {
    char ref[8];
    std::snprintf(ref, sizeof ref, "%s%02d", ToneGroupLetter(group).data(), number + 1);
    const ToneNameTable& table = names ? *names : BuiltInToneNames();
    std::string name(ToneName(table, group, number));
    // For a name of blanks alone the search returns npos, and adding 1 wraps to 0, so the whole
    // name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    std::string text = ref;
    // Without the caller's own table a tone of kGroupI shows its reference only, while the other
    // groups still get their built-in names.
    if (!name.empty() && name != "?" && (names || group != kGroupI)) {
        text += ' ' + name;
    }
    return text;
}

// "A11" from "A11 - 1".
std::string ShortSlot(MemoryArea area, int record) {
    const std::string slot = SlotWords(area, record);
    // A label without a blank, such as "i05", comes back whole, since substr accepts npos as the
    // length.
    return slot.substr(0, slot.find(' '));
}

// "i01-i05, i10": the covered records in runs.
std::string SlotRanges(MemoryArea area, const std::vector<bool>& records) {
    std::string text;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!records[r]) {
            continue;
        }
        std::size_t last = r;
        while (last + 1 < records.size() && records[last + 1]) {
            ++last;
        }
        std::string slots = ShortSlot(area, static_cast<int>(r));
        if (last != r) {
            slots += "-" + ShortSlot(area, static_cast<int>(last));
        }
        // Areas of one record have an empty label, so no comma is added and the result stays empty
        // even when the record is covered. CoverageWords checks the flag itself for that case.
        text += (text.empty() || slots.empty() ? "" : ", ") + slots;
        // Resumes after the run: records 0 to 4 and 9 give "i01-i05", then "i10".
        r = last;
    }
    return text;
}

} // namespace

// Compares linear addresses, since the areas are measured in plain bytes. An address in no area
// gives Unknown with record 0 and offset 0.
MemorySpot LocateByte(SynthAddress address) {
    const std::uint32_t linear = LinearAddress(address);
    for (const AreaSpan& span : kAreas) {
        const std::uint32_t start = LinearAddress(span.start);
        if (linear >= start && linear < start + span.recordSize * span.records) {
            const std::uint32_t into = linear - start;
            // With tone temp records of 246 bytes, byte 300 of the area is record 1, offset 54.
            return {span.area, static_cast<int>(into / span.recordSize), into % span.recordSize};
        }
    }
    return {};
}

int LastRecord(SynthAddress address, std::uint32_t length) {
    const MemorySpot spot = LocateByte(address);
    const AreaSpan* span = SpanOf(spot.area);
    if (span == nullptr) {
        return spot.record;
    }
    const std::uint32_t into = LinearAddress(address) - LinearAddress(span->start);
    // A length of 0 counts as one byte. With records of 246 bytes, 10 bytes from byte 240 end at
    // 249, in record 1.
    const std::uint32_t last = into + std::max(length, 1u) - 1;
    // A span that runs on past the area is cut at the area's last record.
    return std::min(static_cast<int>(last / span->recordSize), span->records - 1);
}

std::string NameWords(std::span<const std::uint8_t> bytes) {
    std::string name;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) {
        const std::uint8_t c = bytes[i];
        // Bytes outside printable ASCII show as a question mark, so the characters after them keep
        // their positions.
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

std::string SlotWords(MemoryArea area, int record) {
    const AreaSpan* span = SpanOf(area);
    // A null format must be caught here, before it can reach snprintf. The label is copied into a
    // string while its buffer still exists.
    if (span == nullptr || span->slotFormat == nullptr) {
        char label[kSlotLabelSize];
        return span == nullptr ? std::string() : std::string(SlotLabel(record, label));
    }
    char text[16];
    // Labels count from 1, so record 4 of tone memory is "i05". The empty format prints nothing,
    // which gives areas of one record their empty label.
    std::snprintf(text, sizeof text, span->slotFormat, record + 1);
    return text;
}

std::string RecordWords(MemoryArea area, int record) {
    const AreaSpan* span = SpanOf(area);
    if (span == nullptr) {
        return {};
    }
    const std::string slot = SlotWords(area, record);
    return slot.empty() ? std::string(span->name) : std::string(span->name) + ' ' + slot;
}

// Temporary and stored records of a kind share one table, so a parameter has the same name in
// both.
std::optional<ParameterField> FieldAt(const MemorySpot& spot) {
    switch (spot.area) {
    case MemoryArea::System:
        return FromRows(kSystemFields, spot.offset);
    case MemoryArea::PatchTemp:
    case MemoryArea::PatchMemory:
        return FromRows(kPatchFields, spot.offset);
    case MemoryArea::TimbreTemp:
    case MemoryArea::TimbreMemory:
        return FromRows(kTimbreFields, spot.offset);
    case MemoryArea::ToneTemp:
    case MemoryArea::ToneMemory:
        return ToneField(spot.offset);
    default:
        return std::nullopt;
    }
}

std::string FieldValue(const ParameterField& field, std::span<const std::uint8_t> bytes,
                       const ToneNameTable* names) {
    // Also protects the read of the first byte below, because a field from FieldAt is at least one
    // byte long.
    if (bytes.size() < field.length) {
        return "?";
    }
    const std::uint8_t b = bytes[0];
    switch (field.kind) {
    case FieldKind::Number:
        return NumberText(b, field.shift);
    case FieldKind::Note:
        return NoteText(b, field.shift);
    case FieldKind::Tune:
        // Whole hertz hide most steps; the step shows each one.
        return TuneText(b) + " Hz, step " + std::to_string(b);
    case FieldKind::Words:
        return std::string(Word(field.words, b));
    case FieldKind::Channel:
        // Stored 0 to 15 read as channels 1 to 16.
        return b < 16 ? NumberText(b, 1) : "Off";
    case FieldKind::Name:
        return "'" + NameWords(bytes.first(field.length)) + "'";
    case FieldKind::ToneRef:
        return ToneRefText(bytes[0], bytes[1], names);
    case FieldKind::ToneEntry:
        // The entry is used unchecked, so a field of this kind must come from FieldAt, which sets
        // it only for a parameter that was found.
        return FormatParameter(*ToneParameterAt(field.shift), b);
    }
    return "?";
}

// Marks each record the spans touch, then words the marks area by area. Spans may overlap or come
// in any order without changing the text.
std::string CoverageWords(std::span<const AddressSpan> spans) {
    std::array<std::vector<bool>, kAreas.size()> covered;
    for (std::size_t a = 0; a < kAreas.size(); ++a) {
        covered[a].resize(static_cast<std::size_t>(kAreas[a].records));
    }
    for (const AddressSpan& span : spans) {
        const std::uint32_t first = LinearAddress(span.address);
        const std::uint32_t count = std::max(span.length, 1u);
        for (std::uint32_t at = first; at < first + count;) {
            const MemorySpot spot = LocateByte(PackedAddress(at));
            if (spot.area == MemoryArea::Unknown) {
                // Between areas there is no record size to jump by, so the walk goes on byte by
                // byte until an area begins.
                ++at;
                continue;
            }
            const auto a = static_cast<std::size_t>(SpanOf(spot.area) - kAreas.data());
            covered[a][static_cast<std::size_t>(spot.record)] = true;
            // Jumps to the start of the next record: from offset 54 of 246 bytes that is 192
            // further. The offset is below the record size, so each step moves on.
            at += kAreas[a].recordSize - spot.offset;
        }
    }
    std::string text;
    for (std::size_t a = 0; a < kAreas.size(); ++a) {
        const std::string slots = SlotRanges(kAreas[a].area, covered[a]);
        // An empty label text means either nothing covered or an area of one record, and the first
        // flag tells the two apart.
        if (slots.empty() && !covered[a][0]) {
            continue;
        }
        const std::string words = kAreas[a].coverage;
        text += (text.empty() ? "" : ", ") + (slots.empty() ? words : words + ' ' + slots);
    }
    return text;
}

} // namespace varnock
