// Arbitrary bytes as a Standard MIDI File library, read the way the Open
// Library dialog reads a file: the exclusive-file reader first, then this one.
#include <cstddef>
#include <cstdint>

#include "library/DisplayList.h"
#include "library/ExclusiveFileReader.h"
#include "library/LibraryList.h"
#include "library/LibraryState.h"
#include "library/MemoryByteSource.h"
#include "library/MidiFileReader.h"

namespace {

class CountingDisplay : public varnock::DisplayList {
  public:
    void AddLine(std::string_view line) override { bytes += line.size(); }
    std::size_t bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnock::LibraryList library;
    varnock::LibraryState state{&library, 0, nullptr};
    CountingDisplay display;
    varnock::MemoryByteSource source({data, size});
    if (varnock::ReadExclusiveFile(state, &display, source) != varnock::FileStatus::Read) {
        varnock::ReadMidiFile(state, &display, source);
    }
    return 0;
}
