/*
 * Cuts the data sets of a library into records and tells which slot of the instrument an address
 * belongs to. One table of areas serves both jobs: finding lays each joined run of data sets over
 * every area, and the slot functions turn addresses into table and slot indices and back. Data
 * sets that gave no area record are then tried as tones by their length, timbres are named once
 * the tones are known, and the list is put in data set order. Distances are reckoned in linear
 * addresses and packed again for the record.
 */
#include "core/collection/RecordFinder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/collection/Fingerprint.h"
#include "core/library/LibraryList.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"
#include "core/synth/ToneNames.h"
#include "core/synth/ToneRecord.h"

namespace varnock {
namespace {

enum class Label { Numbered, ToneMemory, MemorySlot, Single };

// size is how much of a slot the record fills, stride the distance from one slot to the next; in
// tone memory the two differ, and the bytes between belong to no record.
struct RecordArea {
    RecordKind kind;
    SynthAddress start;
    int size;
    int stride;
    int count;
    Label label;
    const char* text;
};

// RecordSlot::area is an index into this table, so its order also settles how slots of different
// areas compare and in what order a run's records are found.
constexpr RecordArea kAreas[] = {
    {RecordKind::Tone, kToneTempStart, kToneRecordSize, kToneRecordSize, kToneTempCount,
     Label::Numbered, "tone temp %d"},
    {RecordKind::Tone, kToneMemoryStart, kToneRecordSize, kToneMemorySlotSize, kToneMemoryCount,
     Label::ToneMemory, "tone memory i%02d"},
    {RecordKind::Timbre, kTimbreTempStart, kTimbreTempRecordSize, kTimbreTempRecordSize, kPartCount,
     Label::Numbered, "timbre temp %d"},
    {RecordKind::Timbre, kTimbreMemoryStart, kTimbreMemoryRecordSize, kTimbreMemoryRecordSize,
     kMemorySlotCount, Label::MemorySlot, "timbre %s"},
    {RecordKind::Patch, kPatchTempStart, kPatchRecordSize, kPatchRecordSize, 1, Label::Single,
     "patch temp"},
    {RecordKind::Patch, kPatchMemoryStart, kPatchRecordSize, kPatchRecordSize, kMemorySlotCount,
     Label::MemorySlot, "patch %s"},
    {RecordKind::System, kSystemAreaStart, kSystemAreaSize, kSystemAreaSize, 1, Label::Single,
     "system"},
};

// The top bit of each of the three address bytes: 0x040100 passes the test in JoinRuns, 0x040180
// does not.
constexpr SynthAddress kEightBitAddressBytes = 0x808080;

// Data sets joined where each begins at the byte after the one before.
struct Run {
    std::uint32_t start = 0; // linear
    std::vector<std::uint8_t> bytes;
    // Offset in the run where each of its data sets begins, with its index.
    std::vector<std::pair<std::uint32_t, int>> pieces;
};

std::string PositionText(const RecordArea& area, int index) {
    char text[48];
    switch (area.label) {
    case Label::Numbered:
    case Label::ToneMemory:
        std::snprintf(text, sizeof text, area.text, index + 1);
        break;
    case Label::MemorySlot: {
        char slot[16];
        std::snprintf(text, sizeof text, area.text, SlotLabel(index, slot));
        break;
    }
    case Label::Single:
        return area.text;
    }
    return text;
}

// Pairs compare by offset first, and the largest int puts the search past a piece that begins
// exactly at offset. With pieces at 0 and 256, offset 255 gives the first and 256 the second. The
// first piece begins at 0, so there is one to step back to.
int DataSetAt(const Run& run, std::uint32_t offset) {
    auto after = std::upper_bound(run.pieces.begin(), run.pieces.end(),
                                  std::make_pair(offset, std::numeric_limits<int>::max()));
    return std::prev(after)->second;
}

void AddAreaRecords(const Run& run, const RecordArea& area, std::vector<CollectionRecord>& out) {
    const std::uint32_t areaStart = LinearAddress(area.start);
    const std::uint32_t runEnd = run.start + static_cast<std::uint32_t>(run.bytes.size());
    const auto stride = static_cast<std::uint32_t>(area.stride);
    std::uint32_t first = 0;
    // A run that starts inside the area begins with the first slot at or after its start, so the
    // division rounds up: 10 bytes in with a stride of 256 gives (10 + 255) / 256 = 1, and slot 0,
    // cut off in front, is left out.
    if (run.start > areaStart) {
        first = (run.start - areaStart + stride - 1) / stride;
    }
    for (std::uint32_t k = first; k < static_cast<std::uint32_t>(area.count); ++k) {
        const std::uint32_t recordStart = areaStart + k * stride;
        // Measured by size and not stride, so a last tone without the rest of its slot still
        // counts. Later slots lie higher still, hence the break.
        if (recordStart + static_cast<std::uint32_t>(area.size) > runEnd) {
            break;
        }
        const std::uint32_t offset = recordStart - run.start;
        CollectionRecord record;
        record.kind = area.kind;
        record.position = PositionText(area, static_cast<int>(k));
        record.address = PackedAddress(recordStart);
        record.bytes.assign(run.bytes.begin() + offset, run.bytes.begin() + offset + area.size);
        // A record that straddles data sets belongs to the one holding its first byte.
        record.dataSet = DataSetAt(run, offset);
        DescribeRecord(record);
        out.push_back(std::move(record));
    }
}

std::vector<Run> JoinRuns(const LibraryList& library) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const LibraryEntry& entry = library[i];
        if ((entry.address & kEightBitAddressBytes) != 0 || entry.length == 0) {
            continue;
        }
        const std::uint32_t start = LinearAddress(entry.address);
        // Just the latest run can grow, so data sets that touch in memory but come in descending
        // order in the file stay apart.
        if (runs.empty() || runs.back().start + runs.back().bytes.size() != start) {
            runs.push_back(Run{start, {}, {}});
        }
        Run& run = runs.back();
        // Taken before the bytes go in, when the run's size is still the offset at which this data
        // set begins.
        run.pieces.emplace_back(static_cast<std::uint32_t>(run.bytes.size()), static_cast<int>(i));
        run.bytes.insert(run.bytes.end(), entry.data.get(), entry.data.get() + entry.length);
    }
    return runs;
}

// 246-byte data sets in which no area record begins.
void AddLooseTones(const LibraryList& library, std::vector<CollectionRecord>& out) {
    std::vector<bool> hasRecord(library.size(), false);
    for (const CollectionRecord& record : out) {
        hasRecord[static_cast<std::size_t>(record.dataSet)] = true;
    }
    for (std::size_t i = 0; i < library.size(); ++i) {
        const LibraryEntry& entry = library[i];
        // Data sets that JoinRuns passed over for their address come here too.
        if (entry.length != kToneRecordSize || hasRecord[i]) {
            continue;
        }
        CollectionRecord record;
        record.position = RecordPosition(RecordKind::Tone, entry.address);
        record.address = entry.address;
        record.bytes.assign(entry.data.get(), entry.data.get() + entry.length);
        record.dataSet = static_cast<int>(i);
        DescribeRecord(record);
        out.push_back(std::move(record));
    }
}

// Ends at the first zero; bytes outside printable ASCII become '?', and trailing spaces go.
std::string PrintableName(std::span<const std::uint8_t> bytes) {
    std::string name;
    for (std::uint8_t c : bytes) {
        if (c == 0) {
            break;
        }
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool IsToneMemorySlot(const CollectionRecord& record) {
    const std::uint32_t start = LinearAddress(kToneMemoryStart);
    const std::uint32_t at = LinearAddress(record.address);
    // The test against start comes before the subtractions, which are unsigned and would wrap for
    // a lower address.
    return record.kind == RecordKind::Tone && at >= start &&
           (at - start) % kToneMemorySlotSize == 0 &&
           (at - start) / kToneMemorySlotSize < static_cast<std::uint32_t>(kToneMemoryCount);
}

// A timbre is known by the tone it plays: a built-in one by its name, a
// memory tone by the file's own tone memory, else by its slot ("i09").
void NameTimbres(std::vector<CollectionRecord>& records) {
    ToneNameTable names;
    InitToneNames(names);
    // Two passes, because a timbre may stand before the tone it plays.
    std::vector<bool> inFile(kToneMemoryCount, false);
    for (const CollectionRecord& record : records) {
        if (IsToneMemorySlot(record)) {
            const auto slot =
                static_cast<int>((LinearAddress(record.address) - LinearAddress(kToneMemoryStart)) /
                                 kToneMemorySlotSize);
            SetInternalToneName(names, slot, reinterpret_cast<const char*>(record.bytes.data()));
            inFile[static_cast<std::size_t>(slot)] = true;
        }
    }
    for (CollectionRecord& record : records) {
        if (record.kind != RecordKind::Timbre || record.bytes.size() <= kTimbreToneNumber) {
            continue;
        }
        const int group = record.bytes[kTimbreToneGroup];
        const int number = record.bytes[kTimbreToneNumber];
        if (group == kGroupI && number < kToneMemoryCount &&
            !inFile[static_cast<std::size_t>(number)]) {
            char slot[8];
            std::snprintf(slot, sizeof slot, "i%02d", number + 1);
            record.name = slot;
            continue;
        }
        const std::string_view name = ToneName(names, group, number);
        record.name = PrintableName(
            std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    }
}

} // namespace

// Where no name field applies, nameAt and nameSize stay 0: the name comes out empty and the sound
// print covers every byte. NameTimbres fills in timbre names afterwards, so calling this again on
// a timbre clears its name.
void DescribeRecord(CollectionRecord& record) {
    const std::span<const std::uint8_t> bytes(record.bytes);
    record.fullPrint = Fingerprint(bytes);
    int nameAt = 0;
    int nameSize = 0;
    if (record.kind == RecordKind::Tone && bytes.size() >= kToneNameLength) {
        nameAt = kToneName;
        nameSize = kToneNameLength;
    } else if (record.kind == RecordKind::Patch &&
               bytes.size() >= static_cast<std::size_t>(kPatchName) + kPatchNameLength) {
        nameAt = kPatchName;
        nameSize = kPatchNameLength;
    }
    record.name = PrintableName(bytes.subspan(nameAt, nameSize));
    // The digest of the bytes before the name feeds into that of the bytes after it, so records
    // that differ in the name alone get equal sound prints.
    record.soundPrint =
        Fingerprint(Fingerprint(bytes.first(nameAt)), bytes.subspan(nameAt + nameSize));
}

std::optional<RecordSlot> SlotOf(RecordKind kind, SynthAddress address) {
    const std::uint32_t linear = LinearAddress(address);
    for (std::size_t i = 0; i < std::size(kAreas); ++i) {
        const RecordArea& area = kAreas[i];
        const std::uint32_t start = LinearAddress(area.start);
        const auto stride = static_cast<std::uint32_t>(area.stride);
        if (area.kind != kind || linear < start || (linear - start) % stride != 0 ||
            (linear - start) / stride >= static_cast<std::uint32_t>(area.count)) {
            continue;
        }
        return RecordSlot{static_cast<int>(i), static_cast<int>((linear - start) / stride)};
    }
    return std::nullopt;
}

int SlotCount(int area) {
    return kAreas[area].count;
}

// Undoes SlotOf. The slot has to come from there or lie within SlotCount, as neither index is
// checked here.
SynthAddress SlotAddress(const RecordSlot& slot) {
    const RecordArea& area = kAreas[slot.area];
    return PackedAddress(LinearAddress(area.start) +
                         static_cast<std::uint32_t>(slot.slot * area.stride));
}

std::string SlotPosition(const RecordSlot& slot) {
    return PositionText(kAreas[slot.area], slot.slot);
}

std::string RecordPosition(RecordKind kind, SynthAddress address) {
    if (const std::optional<RecordSlot> slot = SlotOf(kind, address)) {
        return SlotPosition(*slot);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%s @ 0x%lx", std::string(RecordKindWord(kind)).c_str(),
                  static_cast<unsigned long>(address));
    return text;
}

std::vector<CollectionRecord> FindRecords(const LibraryList& library) {
    std::vector<CollectionRecord> records;
    for (const Run& run : JoinRuns(library)) {
        for (const RecordArea& area : kAreas) {
            AddAreaRecords(run, area, records);
        }
    }
    // Needs the area records already in the list, to know which data sets are still without one.
    AddLooseTones(library, records);
    NameTimbres(records);
    // Stable, so the records of one data set stay in the order they were found: by area, then by
    // address.
    std::stable_sort(
        records.begin(), records.end(),
        [](const CollectionRecord& a, const CollectionRecord& b) { return a.dataSet < b.dataSet; });
    return records;
}

} // namespace varnock
