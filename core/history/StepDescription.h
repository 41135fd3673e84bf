#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/history/History.h"

namespace varnock {

// What the runs changed from before to after (two whole images), a line a
// parameter in the musician's words: "Part 1 volume: 80 → 81", "Patch
// name: 'Piano Pad' → 'Piano Pad2'", "Tone temp 1 GlassBell, partial 1,
// TVA-Env Time 1: 10 → 20"; bytes no parameter names by record and offset.
std::vector<std::string> DescribeChanges(const std::vector<ImageRun>& runs,
                                         const SynthMemory& before, const SynthMemory& after);
// The step's lines, at most limit; the last one then counts what is left out.
std::vector<std::string> DescribeStep(const HistoryStep& step, std::size_t limit);
// A name for a step given none: its one change without the values
// ("Master tune"), or "Edit" for more.
std::string StepName(const HistoryStep& step);
// The step for a status line: its one change with the values when the label
// names that change ("Part 1 volume: 80 → 81"), else the label.
std::string StepSummary(const HistoryStep& step);

} // namespace varnock
