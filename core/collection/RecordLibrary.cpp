/*
 * Settles where records go in the instrument and turns them into library data sets. PlaceRecords
 * edits addresses and positions in the caller's list until no two records claim one slot, then
 * compares the byte ranges that result. AppendRecords hands the list on as it stands and checks
 * nothing, so where records may collide PlaceRecords has to run first and its ok be looked at.
 */
#include "core/collection/RecordLibrary.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/collection/RecordFinder.h"
#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"

namespace varnock {
namespace {

std::string Described(const IndexedRecord& record) {
    std::string text = "record " + std::to_string(record.id);
    if (!record.name.empty()) {
        text += " \"" + record.name + "\"";
    }
    return text + " (" + record.position + ")";
}

std::optional<RecordSlot> FreeSlot(int area, const std::set<RecordSlot>& taken) {
    for (int slot = 0; slot < SlotCount(area); ++slot) {
        if (!taken.contains(RecordSlot{area, slot})) {
            return RecordSlot{area, slot};
        }
    }
    return std::nullopt;
}

// The first two records, by index, whose bytes of the instrument overlap.
std::optional<std::pair<std::size_t, std::size_t>>
Overlap(const std::vector<IndexedRecord>& records) {
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const auto start = [&](std::size_t i) { return LinearAddress(records[i].address); };
    // In start order it is enough to test neighbours: if a record reaches into any later one, it
    // also reaches into the next.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return start(a) < start(b); });
    for (std::size_t k = 1; k < order.size(); ++k) {
        const std::size_t before = order[k - 1];
        if (start(before) + records[before].bytes.size() > start(order[k])) {
            return std::make_pair(std::min(before, order[k]), std::max(before, order[k]));
        }
    }
    return std::nullopt;
}

} // namespace

void AppendRecords(LibraryList& library, const std::vector<IndexedRecord>& records) {
    for (const IndexedRecord& record : records) {
        ClassifyDataSet(library, nullptr, nullptr, record.address,
                        static_cast<std::uint32_t>(record.bytes.size()), record.bytes.data());
    }
}

RecordPlacement PlaceRecords(std::vector<IndexedRecord>& records) {
    RecordPlacement placement;
    std::vector<std::optional<RecordSlot>> slots;
    std::set<RecordSlot> taken;
    for (const IndexedRecord& record : records) {
        slots.push_back(SlotOf(record.kind, record.address));
        if (slots.back()) {
            taken.insert(*slots.back());
        }
    }
    // taken holds the slots of the whole list from the start, claimed those settled so far. With
    // records at slots 0, 0 and 1 of a larger area, the second goes to 2: slot 1 is already taken
    // for the third, though not yet claimed.
    std::set<RecordSlot> claimed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!slots[i] || claimed.insert(*slots[i]).second) {
            continue;
        }
        IndexedRecord& record = records[i];
        // slots keeps the original places and is not updated by a move, so this finds the record
        // that stays in the disputed slot.
        const auto first = std::find(slots.begin(), slots.end(), slots[i]) - slots.begin();
        const std::optional<RecordSlot> free = FreeSlot(slots[i]->area, taken);
        if (!free) {
            placement.ok = false;
            placement.refused = Described(record) + " shares its slot with " +
                                Described(records[static_cast<std::size_t>(first)]) +
                                ", and no other slot there is free: nothing was written";
            return placement;
        }
        taken.insert(*free);
        claimed.insert(*free);
        // Worded before the address and position change, so the sentence names the old place.
        const std::string from = Described(record);
        record.address = SlotAddress(*free);
        record.position = SlotPosition(*free);
        placement.moved.push_back(from + " goes to " + record.position + ": record " +
                                  std::to_string(records[static_cast<std::size_t>(first)].id) +
                                  " takes its slot");
    }
    // Slots cannot show a clash with a record that lies at no slot, nor a move into such a
    // record's bytes, so the final addresses are compared by range.
    if (const auto overlap = Overlap(records)) {
        placement.ok = false;
        placement.refused = Described(records[overlap->second]) + " overlaps " +
                            Described(records[overlap->first]) + ": nothing was written";
    }
    return placement;
}

} // namespace varnock
