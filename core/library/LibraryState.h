#pragma once

#include <cstdint>

namespace varnock {

class LibraryList;
class Prompter;

// The library in use and what the last file read held, owned by the
// application and handed to the readers and dialogs that share them.
struct LibraryState {
    // The list every classified data set is appended to; readers run only
    // while it refers to one.
    LibraryList* currentLibrary = nullptr;
    // ReadFlags bits of the areas the last file read touched.
    std::uint16_t loadedKinds = 0;
    // Shows the out-of-memory box.
    Prompter* prompter = nullptr;
};

} // namespace varnock
