#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/collection/CollectionRecord.h"

namespace varnock {

// One parameter two records set differently, both values as the editors
// show them.
struct ParameterDifference {
    std::string part; // "Common", "Partial 1" ... "Partial 4"; "Patch", "Timbre", "System"
    std::string parameter;
    std::string first;
    std::string second;
};

// The parameters in which two records of one kind differ, in the order the
// record holds them: for tones the common block, then partial by partial
// the waveform and every parameter of the tone table; for patches, timbres
// and the system area each field as the History words it. Bytes the
// instrument only carries are no parameter. The name counts as one.
std::vector<ParameterDifference> DiffRecords(RecordKind kind, std::span<const std::uint8_t> first,
                                             std::span<const std::uint8_t> second);

} // namespace varnock
