#pragma once

#include <vector>

#include "core/collection/CollectionIndex.h"

namespace varnock {

class LibraryList;

// Appends each record as a data set of its own at its own address, in the
// order given, ready for the library writers.
void AppendRecords(LibraryList& library, const std::vector<IndexedRecord>& records);

} // namespace varnock
