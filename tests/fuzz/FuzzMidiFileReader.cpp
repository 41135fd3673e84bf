// Arbitrary bytes as a Standard MIDI File library, read the way the Open
// Library dialog reads a file: the exclusive-file reader first, then this one.
#include <cstddef>
#include <cstdint>

#include "library/ExclusiveFileReader.h"
#include "library/LibraryList.h"
#include "library/LibraryState.h"
#include "library/MemoryByteSource.h"
#include "library/MidiFileReader.h"
#include "tests/fuzz/CountingDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnock::LibraryList library;
    varnock::LibraryState state{&library, 0, nullptr};
    varnock::fuzz::CountingDisplay display;
    varnock::MemoryByteSource source({data, size});
    if (varnock::ReadExclusiveFile(state, &display, source) != varnock::FileStatus::Read) {
        varnock::ReadMidiFile(state, &display, source);
    }
    return 0;
}
