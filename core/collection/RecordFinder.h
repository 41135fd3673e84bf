#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/collection/CollectionRecord.h"

namespace varnock {

class LibraryList;

// Every whole record the data sets of a library hold. Data sets that follow
// each other in the file and in memory are joined into one run, which is laid
// on the instrument's memory and cut at the record boundaries of its area: a
// 256-byte tone memory slot gives its 246-byte tone, a dump of patch memory
// in 256-byte pieces gives each of its 38-byte patches, also those that
// straddle two pieces. Records cut off by the start or end of a run are not
// records. A 246-byte data set where no area record begins is taken as a
// tone too, as the tone libraries take it.
std::vector<CollectionRecord> FindRecords(const LibraryList& library);

// Fills in the name and digests of a record from its kind and bytes.
void DescribeRecord(CollectionRecord& record);

// A slot of one of the instrument's record areas (tone memory, patch temp, ...).
struct RecordSlot {
    int area = 0;
    int slot = 0;
    bool operator==(const RecordSlot&) const = default;
    auto operator<=>(const RecordSlot&) const = default;
};
// The slot a record of kind begins at address, or none for a record at an
// address of no area's slot.
std::optional<RecordSlot> SlotOf(RecordKind kind, SynthAddress address);
int SlotCount(int area);
SynthAddress SlotAddress(const RecordSlot& slot);
// "tone memory i05", "patch A11 - 1": as positions are named.
std::string SlotPosition(const RecordSlot& slot);
// Where a record of kind at address lives: its slot's position, or
// "tone @ 0x40176" for one at no slot.
std::string RecordPosition(RecordKind kind, SynthAddress address);

} // namespace varnock
