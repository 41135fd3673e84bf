#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/history/History.h"

namespace varnock {

// What a step changed, a line a change: a tone parameter as
// "TVA-Env Time 2, partial 2: 45 → 60", other bytes by area and offset.
// At most limit lines; the last one then counts what is left out.
std::vector<std::string> DescribeStep(const HistoryStep& step, std::size_t limit);
// A name for a step given none: its one change without the values
// ("TVA-Env Time 2, partial 2"), or "Edit" for more.
std::string StepName(const HistoryStep& step);

} // namespace varnock
