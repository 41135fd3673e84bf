/*
 * Works out which bytes of a record must be sent to turn one of its sides into the other, and lays
 * one address range over another.
 */
#include "core/history/MemoryRecord.h"

#include <algorithm>

#include "core/library/LibraryLoad.h"

namespace varnock {

std::vector<ByteRun> RunsToWrite(const MemoryRecord& record, bool toOld) {
    const std::vector<std::uint8_t>& from = toOld ? record.after : record.before;
    const std::vector<std::uint8_t>& to = toOld ? record.before : record.after;
    std::vector<ByteRun> changed = ChangedRuns(from, to);
    // Bytes past the end of the known side have nothing to compare with, so they are all sent.
    // Growing from 10 to 14 bytes, a last run at 8 of length 2 ends at 10 and becomes length 6;
    // otherwise a run at 10 of length 4 is added.
    if (to.size() > from.size()) {
        const int first = static_cast<int>(from.size());
        const int tail = static_cast<int>(to.size()) - first;
        if (!changed.empty() && changed.back().offset + changed.back().length == first) {
            changed.back().length += tail;
        } else {
            changed.push_back({first, tail});
        }
    }
    std::vector<ByteRun> runs;
    for (const ByteRun& run : changed) {
        for (int done = 0; done < run.length; done += kLoadPieceSize) {
            runs.push_back({run.offset + done, std::min(kLoadPieceSize, run.length - done)});
        }
    }
    return runs;
}

void Overlay(std::vector<std::uint8_t>& bytes, SynthAddress address,
             const std::vector<std::uint8_t>& over, SynthAddress overAddress) {
    const auto first = static_cast<std::int64_t>(LinearAddress(address));
    const auto from = static_cast<std::int64_t>(LinearAddress(overAddress));
    const std::int64_t begin = std::max(first, from);
    // Bytes at 100 to 109 under an overlay at 106 to 113 share 106 to 109, so indexes 6 to 9 take
    // overlay bytes 0 to 3. Without a shared address the loop does not run.
    const std::int64_t end = std::min(first + static_cast<std::int64_t>(bytes.size()),
                                      from + static_cast<std::int64_t>(over.size()));
    for (std::int64_t a = begin; a < end; ++a) {
        bytes[static_cast<std::size_t>(a - first)] = over[static_cast<std::size_t>(a - from)];
    }
}

} // namespace varnock
