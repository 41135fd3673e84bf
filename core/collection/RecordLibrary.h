#pragma once

#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"

namespace varnock {

class LibraryList;

// Appends each record as a data set of its own at its own address, in the
// order given, ready for the library writers.
void AppendRecords(LibraryList& library, const std::vector<IndexedRecord>& records);

// Where records of one export went, when not where they came from.
struct RecordPlacement {
    // False when two records would share bytes of the instrument and no
    // free slot takes one of them; refused then says which.
    bool ok = true;
    std::string refused;
    // One sentence for each record placed elsewhere.
    std::vector<std::string> moved;
};

// Gives every record bytes of its own: a record whose slot an earlier one
// of the list already takes goes to the first slot of its area that none of
// the records came from, its address and position changed. Loading a file
// where two records share a slot would keep only the later.
RecordPlacement PlaceRecords(std::vector<IndexedRecord>& records);

} // namespace varnock
