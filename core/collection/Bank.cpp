/*
 * Builds a bank of tones, timbres and patches in memory and keeps the tone references of its
 * timbres and patches pointing at the right tones while slots change. Records become entries in
 * BankEntries, which looks up in each source file which tone a reference meant and stores that
 * tone's prints beside the slot number. Put, Clear and Swap then change the shared slot table and
 * end in Rewrite, which searches the bank for those prints and patches the entry bytes. Problems,
 * ReferenceText and AppendTo only read the table, so they rely on that last Rewrite.
 */
#include "core/collection/Bank.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "core/collection/RecordFinder.h"
#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"
#include "core/synth/ToneNames.h"
#include "core/synth/ToneRecord.h"

namespace varnock {
namespace {

// The offset is that of the tone group byte; the code that walks these spots takes the byte after
// it as the tone number.
struct RefSpot {
    int offset;
    const char* role;
};

constexpr RefSpot kPatchRefs[] = {{kPatchLowerTone, "lower tone"}, {kPatchUpperTone, "upper tone"}};
constexpr RefSpot kTimbreRefs[] = {{kTimbreToneGroup, "tone"}};

// Tones and system records give an empty span, so loops over the spots do nothing for them. The
// spans stay valid because they view constant arrays with static lifetime.
std::span<const RefSpot> RefSpots(RecordKind kind) {
    if (kind == RecordKind::Patch) {
        return kPatchRefs;
    }
    if (kind == RecordKind::Timbre) {
        return kTimbreRefs;
    }
    return {};
}

std::size_t RecordSize(BankArea area) {
    switch (area) {
    case BankArea::Tones:
        return kToneRecordSize;
    case BankArea::Timbres:
        return kTimbreMemoryRecordSize;
    case BankArea::Patches:
        return kPatchRecordSize;
    }
    return 0;
}

SynthAddress SlotAddressOf(BankArea area, int slot) {
    switch (area) {
    case BankArea::Tones:
        return ToneMemoryAddress(slot);
    case BankArea::Timbres:
        return TimbreMemoryAddress(slot);
    case BankArea::Patches:
        return PatchMemoryAddress(slot);
    }
    return 0;
}

// Slots count from 0 and names from 1, with two digits: slot 0 is "i01" and slot 63 is "i64".
std::string ToneSlotName(int slot) {
    char text[16];
    std::snprintf(text, sizeof text, "i%02d", slot + 1);
    return text;
}

// The leading space belongs to the result, so an unnamed record adds nothing at all to a message,
// not even a stray blank.
std::string Quoted(const std::string& name) {
    return name.empty() ? std::string() : " \"" + name + "\"";
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Tone memory slot by slot as a library file holds it.
using FileTones = std::vector<std::optional<MeantTone>>;

// The bank slot a record of a file loads into; none for the temporary
// areas, which have slots of their own kind elsewhere, and the system area.
std::optional<int> MemorySlot(const CollectionRecord& record) {
    const std::optional<BankArea> area = Bank::AreaFor(record.kind);
    const std::optional<RecordSlot> slot = SlotOf(record.kind, record.address);
    // Comparing the address with the slot's own memory address is what rejects temporary areas:
    // slot 0 of such an area also yields the number 0, but it lies at a different address.
    if (area && slot && slot->slot < Bank::SlotCount(*area) &&
        SlotAddressOf(*area, slot->slot) == record.address) {
        return slot->slot;
    }
    return std::nullopt;
}

// The result has one element for each tone slot whatever happens. If the file cannot be read they
// are all empty, so its references end up with no known tone instead of failing the whole
// operation.
FileTones ReadFileTones(const std::string& path) {
    FileTones tones(kToneMemoryCount);
    LibraryList library;
    LibraryState state;
    if (ReadLibraryFile(library, state, nullptr, path) != FileStatus::Read) {
        return tones;
    }
    for (const CollectionRecord& record : FindRecords(library)) {
        if (const std::optional<int> slot = MemorySlot(record);
            slot && record.kind == RecordKind::Tone) {
            tones[static_cast<std::size_t>(*slot)] =
                MeantTone{record.name, record.fullPrint, record.soundPrint};
        }
    }
    return tones;
}

// Decides whether the source file has to be read at all. The size check is needed because the
// record's bytes are still as they came here, before EntryOf brings them to the memory size.
bool PlaysMemoryTones(const IndexedRecord& record) {
    return std::any_of(RefSpots(record.kind).begin(), RefSpots(record.kind).end(),
                       [&](const RefSpot& spot) {
                           return record.bytes.size() > static_cast<std::size_t>(spot.offset) + 1 &&
                                  record.bytes[static_cast<std::size_t>(spot.offset)] == kGroupI;
                       });
}

// Expects a null tones only for a record that plays no memory tone; a reference found without it
// would be kept with its tone unknown.
BankEntry EntryOf(const IndexedRecord& record, const FileTones* tones) {
    BankEntry entry{record.kind,      record.name,       record.path,  record.position,
                    record.fullPrint, record.soundPrint, record.bytes, {}};
    if (const std::optional<BankArea> area = Bank::AreaFor(record.kind)) {
        // A timbre temporary record is longer than a memory one; the rest
        // is nothing the instrument keeps in memory.
        entry.bytes.resize(RecordSize(*area));
    }
    for (const RefSpot& spot : RefSpots(record.kind)) {
        const auto at = static_cast<std::size_t>(spot.offset);
        const int number = entry.bytes[at + 1];
        // Other groups do not depend on the bank, and a number past the last tone slot names none
        // of its tones. Such references are not recorded, so Rewrite leaves their bytes alone.
        // This also keeps the index into tones in range.
        if (entry.bytes[at] != kGroupI || number >= kToneMemoryCount) {
            continue;
        }
        ToneReference reference{spot.offset, spot.role, number, std::nullopt};
        if (tones) {
            reference.tone = (*tones)[static_cast<std::size_t>(number)];
        }
        entry.references.push_back(std::move(reference));
    }
    return entry;
}

} // namespace

Bank::Bank() {
    // Every area gets its full number of empty slots here, and later calls index them without a
    // check, so callers must pass a slot from 0 to SlotCount - 1.
    for (int a = 0; a < kBankAreaCount; ++a) {
        slots_[static_cast<std::size_t>(a)].resize(
            static_cast<std::size_t>(SlotCount(static_cast<BankArea>(a))));
    }
}

int Bank::SlotCount(BankArea area) {
    return area == BankArea::Tones ? kToneMemoryCount : kMemorySlotCount;
}

std::optional<BankArea> Bank::AreaFor(RecordKind kind) {
    switch (kind) {
    case RecordKind::Tone:
        return BankArea::Tones;
    case RecordKind::Timbre:
        return BankArea::Timbres;
    case RecordKind::Patch:
        return BankArea::Patches;
    case RecordKind::System:
        break;
    }
    return std::nullopt;
}

std::string Bank::SlotName(BankArea area, int slot) {
    if (area == BankArea::Tones) {
        return ToneSlotName(slot);
    }
    char label[kSlotLabelSize];
    return SlotLabel(slot, label);
}

const std::optional<BankEntry>& Bank::At(BankArea area, int slot) const {
    return slots_[static_cast<std::size_t>(area)][static_cast<std::size_t>(slot)];
}

void Bank::Put(BankArea area, int slot, BankEntry entry) {
    // The entry replaces whatever was in the slot. Rewrite must follow even for a tone, since
    // timbres and patches placed earlier may be waiting for it.
    slots_[static_cast<std::size_t>(area)][static_cast<std::size_t>(slot)] = std::move(entry);
    Rewrite();
}

// Clearing a tone moves its references to another slot with the same tone if there is one.
// Otherwise their bytes stay as they are, but the meant tone is remembered, so putting it back
// later restores the link.
void Bank::Clear(BankArea area, int slot) {
    slots_[static_cast<std::size_t>(area)][static_cast<std::size_t>(slot)].reset();
    Rewrite();
}

void Bank::Swap(BankArea area, int first, int second) {
    auto& slots = slots_[static_cast<std::size_t>(area)];
    std::swap(slots[static_cast<std::size_t>(first)], slots[static_cast<std::size_t>(second)]);
    Rewrite();
}

bool Bank::Empty() const {
    return std::all_of(slots_.begin(), slots_.end(), [](const auto& slots) {
        return std::none_of(slots.begin(), slots.end(),
                            [](const auto& entry) { return entry.has_value(); });
    });
}

// The slot it points at now when that still holds the tone, else the first
// with the same bytes, else the first that sounds the same under another name.
std::optional<int> Bank::SlotOfTone(const MeantTone& tone, std::optional<int> now) const {
    const auto& tones = slots_[static_cast<std::size_t>(BankArea::Tones)];
    const auto holds = [&](int slot, bool byName) {
        const std::optional<BankEntry>& entry = tones[static_cast<std::size_t>(slot)];
        return entry &&
               (byName ? entry->fullPrint == tone.fullPrint : entry->soundPrint == tone.soundPrint);
    };
    // The full match is tried over all slots before the sound match, so an exact copy elsewhere
    // wins over a renamed one in the current slot.
    for (const bool byName : {true, false}) {
        // Preferring the current slot keeps references steady among duplicates: with the same tone
        // in slots 3 and 11, a reference at 11 stays there instead of jumping to 3.
        if (now && holds(*now, byName)) {
            return now;
        }
        for (int slot = 0; slot < kToneMemoryCount; ++slot) {
            if (holds(slot, byName)) {
                return slot;
            }
        }
    }
    return std::nullopt;
}

// Goes over all timbres and patches because one tone change can affect any of them. For example, a
// patch that named i05 in its file holds number 4; once that tone sits in slot 11, the byte
// becomes 11, shown as i12.
void Bank::Rewrite() {
    for (const BankArea area : {BankArea::Timbres, BankArea::Patches}) {
        for (std::optional<BankEntry>& entry : slots_[static_cast<std::size_t>(area)]) {
            if (!entry) {
                continue;
            }
            for (const ToneReference& reference : entry->references) {
                const auto at = static_cast<std::size_t>(reference.offset);
                if (!reference.tone) {
                    continue;
                }
                // The current number is a valid slot to pass on: EntryOf records only references
                // below kToneMemoryCount, and this function writes back only slots it has found.
                // With no match both bytes keep their last values.
                if (const std::optional<int> slot =
                        SlotOfTone(*reference.tone, entry->bytes[at + 1])) {
                    entry->bytes[at] = kGroupI;
                    entry->bytes[at + 1] = static_cast<std::uint8_t>(*slot);
                }
            }
        }
    }
}

std::vector<BankProblem> Bank::Problems() const {
    std::vector<BankProblem> problems;
    for (const BankArea area : {BankArea::Timbres, BankArea::Patches}) {
        const char* kind = area == BankArea::Patches ? "Patch " : "Timbre ";
        for (int slot = 0; slot < SlotCount(area); ++slot) {
            const std::optional<BankEntry>& entry = At(area, slot);
            if (!entry) {
                continue;
            }
            for (const ToneReference& reference : entry->references) {
                // The slot named in the file never changes, while the number in the bytes follows
                // the tone, so a message may show two different slots.
                const std::string was = ToneSlotName(reference.fileSlot);
                const std::string now =
                    ToneSlotName(entry->bytes[static_cast<std::size_t>(reference.offset) + 1]);
                const std::string head = kind + SlotName(area, slot) + Quoted(entry->name) +
                                         ": its " + reference.role + " ";
                // An unknown tone is reported even when the slot it points at is filled, because
                // nothing tells whether that is the sound meant.
                if (!reference.tone) {
                    problems.push_back({area, slot,
                                        head + was + " is not in " + FileName(entry->path) +
                                            ", so which sound it means is not known; it plays "
                                            "whatever " +
                                            now + " holds"});
                } else if (!SlotOfTone(*reference.tone, std::nullopt)) {
                    problems.push_back({area, slot,
                                        head + "\"" + reference.tone->name + "\" (" + was + " of " +
                                            FileName(entry->path) +
                                            ") is in no tone slot of the bank; it plays "
                                            "whatever " +
                                            now + " holds"});
                }
            }
        }
    }
    return problems;
}

std::string Bank::ReferenceText(BankArea area, int slot) const {
    const std::optional<BankEntry>& entry = At(area, slot);
    if (!entry) {
        return {};
    }
    ToneNameTable names;
    InitToneNames(names);
    std::string text;
    for (const RefSpot& spot : RefSpots(entry->kind)) {
        const auto at = static_cast<std::size_t>(spot.offset);
        const int group = entry->bytes[at];
        const int number = entry->bytes[at + 1];
        std::string name;
        // Memory tones take their names from the bank itself, as the freshly initialised name
        // table knows nothing of its entries. All other references are looked up in that table.
        if (group == kGroupI && number < kToneMemoryCount) {
            const std::optional<BankEntry>& tone = At(BankArea::Tones, number);
            name = tone ? tone->name : "(empty)";
        } else {
            name = ToneName(names, group, number);
        }
        char ref[16];
        std::snprintf(ref, sizeof ref, "%s%02d", ToneGroupLetter(group).data(), number + 1);
        text += (text.empty() ? "" : ", ") + std::string(spot.role) + " " + ref + " " + name;
    }
    return text;
}

// The bytes go out as they stand, as each change has already updated their references. The numeric
// order of BankArea gives the order of the areas.
void Bank::AppendTo(LibraryList& library) const {
    for (int a = 0; a < kBankAreaCount; ++a) {
        const auto area = static_cast<BankArea>(a);
        for (int slot = 0; slot < SlotCount(area); ++slot) {
            if (const std::optional<BankEntry>& entry = At(area, slot)) {
                ClassifyDataSet(library, nullptr, nullptr, SlotAddressOf(area, slot),
                                static_cast<std::uint32_t>(entry->bytes.size()),
                                entry->bytes.data());
            }
        }
    }
}

BankFileResult ReadBankFile(const std::string& path, Bank& bank) {
    BankFileResult result;
    LibraryList library;
    LibraryState state;
    result.status = ReadLibraryFile(library, state, nullptr, path);
    if (result.status != FileStatus::Read) {
        return result;
    }
    // The two lists run in parallel: slots[i] belongs to records[i]. BankEntries skips records
    // without an area, but MemorySlot has already dropped those, so the entries keep the same
    // indices.
    std::vector<IndexedRecord> records;
    std::vector<int> slots;
    for (CollectionRecord& found : FindRecords(library)) {
        const std::optional<int> slot = MemorySlot(found);
        if (!slot) {
            ++result.leftOut;
            continue;
        }
        IndexedRecord record;
        record.kind = found.kind;
        record.name = std::move(found.name);
        record.position = std::move(found.position);
        record.path = path;
        record.address = found.address;
        record.fullPrint = found.fullPrint;
        record.soundPrint = found.soundPrint;
        record.bytes = std::move(found.bytes);
        records.push_back(std::move(record));
        slots.push_back(*slot);
    }
    // The old contents go only after the file has been read successfully, which is what lets the
    // early return above leave the bank untouched.
    bank = Bank();
    std::vector<BankEntry> entries = BankEntries(records);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The kind can be read in the same call that moves the entry, because moving an enum
        // member merely copies it. References may find their tones in any order of placing, as
        // each Put rewrites them all.
        bank.Put(*Bank::AreaFor(entries[i].kind), slots[i], std::move(entries[i]));
    }
    result.placed = static_cast<int>(entries.size());
    return result;
}

std::vector<BankEntry> BankEntries(const std::vector<IndexedRecord>& records) {
    std::map<std::string, FileTones> files;
    std::vector<BankEntry> entries;
    for (const IndexedRecord& record : records) {
        if (!Bank::AreaFor(record.kind)) {
            continue;
        }
        const FileTones* tones = nullptr;
        if (PlaysMemoryTones(record)) {
            // Tones are cached by path, so a hundred patches from one file cost one read here. A
            // failed read is cached too, as a list of empty slots.
            auto found = files.find(record.path);
            if (found == files.end()) {
                found = files.emplace(record.path, ReadFileTones(record.path)).first;
            }
            tones = &found->second;
        }
        entries.push_back(EntryOf(record, tones));
    }
    return entries;
}

} // namespace varnock
