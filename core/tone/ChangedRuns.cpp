/*
 * Compares two records byte by byte and gathers the differences into runs.
 */
#include "core/tone/ChangedRuns.h"

#include <algorithm>

namespace varnock {

std::vector<ByteRun> ChangedRuns(std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after) {
    std::vector<ByteRun> runs;
    const int size = static_cast<int>(std::min(before.size(), after.size()));
    for (int i = 0; i < size; ++i) {
        if (before[i] == after[i]) {
            continue;
        }
        // With bytes 4, 5 and 7 changed, the run {4, 2} ends at 6, so 7 starts a new run {7, 1}.
        if (!runs.empty() && runs.back().offset + runs.back().length == i) {
            ++runs.back().length;
        } else {
            runs.push_back({i, 1});
        }
    }
    return runs;
}

} // namespace varnock
