#pragma once

#include <cstddef>
#include <string_view>

#include "core/library/DisplayList.h"

namespace varnock::fuzz {

// Counts the lines' bytes instead of keeping them, so a long run stays small.
class CountingDisplay : public DisplayList {
  public:
    void AddLine(std::string_view line) override { bytes += line.size(); }
    std::size_t bytes = 0;
};

} // namespace varnock::fuzz
