#pragma once

#include <cstdint>
#include <string>

#include "core/library/LibraryWriter.h"

namespace varnock {

// What the Save Library dialog offers again at the next save of the run.
struct SaveChoices {
    std::string saveComment;
    LibraryFileType saveFileType = LibraryFileType::Exclusive;
    // Bit i for Save Data line i, rebuilt at each confirmation.
    std::uint32_t saveSelection = 0;
};

} // namespace varnock
