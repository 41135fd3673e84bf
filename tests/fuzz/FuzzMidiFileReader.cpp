// Arbitrary bytes as a Standard MIDI File library, read the way the Open
// Library dialog reads a file: the exclusive-file reader first, then this one.
#include <cstddef>
#include <cstdint>

#include "core/library/ExclusiveFileReader.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/MemoryByteSource.h"
#include "core/library/MidiFileReader.h"
#include "tests/fuzz/CountingDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnock::LibraryList library;
    varnock::LibraryState state;
    varnock::fuzz::CountingDisplay display;
    varnock::MemoryByteSource source({data, size});
    if (varnock::ReadExclusiveFile(library, state, &display, source) != varnock::FileStatus::Read) {
        varnock::ReadMidiFile(library, state, &display, source);
    }
    return 0;
}
