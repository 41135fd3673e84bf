/*
 * Hands each record to ClassifyDataSet with its own address and bytes, in vector order, passing
 * null for the two optional-looking pointers.
 */
#include "core/collection/RecordLibrary.h"

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"

namespace varnock {

void AppendRecords(LibraryList& library, const std::vector<IndexedRecord>& records) {
    for (const IndexedRecord& record : records) {
        ClassifyDataSet(library, nullptr, nullptr, record.address,
                        static_cast<std::uint32_t>(record.bytes.size()), record.bytes.data());
    }
}

} // namespace varnock
