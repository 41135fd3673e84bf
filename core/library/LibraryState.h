#pragma once

#include <cstdint>

namespace varnock {

class Prompter;

// What the file readers keep besides the data sets, held by whoever reads
// library files into a list of its own.
struct LibraryState {
    // ReadFlags bits of the areas the last file read touched.
    std::uint16_t loadedKinds = 0;
    // Shows the out-of-memory box.
    Prompter* prompter = nullptr;
};

} // namespace varnock
