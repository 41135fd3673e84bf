#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varnock {

// A run of consecutive bytes of a record, by offset and length.
struct ByteRun {
    int offset = 0;
    int length = 0;

    bool operator==(const ByteRun&) const = default;
};

// The runs of bytes where after differs from before, in record order; equal
// bytes never belong to a run, so sending the runs sends only what changed.
// Both records must be the same size.
std::vector<ByteRun> ChangedRuns(std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after);

} // namespace varnock
