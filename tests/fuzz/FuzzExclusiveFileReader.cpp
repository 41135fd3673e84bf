// Arbitrary bytes as an exclusive-message library file.
#include <cstddef>
#include <cstdint>

#include "core/library/ExclusiveFileReader.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/MemoryByteSource.h"
#include "tests/fuzz/CountingDisplay.h"

// Reads the given bytes from memory as a library file. Library, state and display are new in each
// call, so no input depends on the one before.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnock::LibraryList library;
    varnock::LibraryState state;
    varnock::fuzz::CountingDisplay display;
    varnock::MemoryByteSource source({data, size});
    varnock::ReadExclusiveFile(library, state, &display, source);
    return 0;
}
