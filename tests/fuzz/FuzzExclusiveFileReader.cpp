// Arbitrary bytes as an exclusive-message library file.
#include <cstddef>
#include <cstdint>

#include "library/DisplayList.h"
#include "library/ExclusiveFileReader.h"
#include "library/LibraryList.h"
#include "library/LibraryState.h"
#include "library/MemoryByteSource.h"

namespace {

// Counts the lines instead of keeping them, so a long run stays small.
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
    varnock::ReadExclusiveFile(state, &display, source);
    return 0;
}
