// Arbitrary bytes as a library file, converted as `varnock-lib convert`
// does into both file types and read back: the data sets must come back in
// order with the address and the bytes they were read with, except those
// the writer reports as left out. Any other difference is reported and
// aborts.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/MemoryByteSource.h"
#include "core/library/ReadLibraryFile.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/MidiLink.h"

namespace varnock {
namespace {

FileStatus ReadBytes(std::span<const std::uint8_t> bytes, LibraryList& library) {
    MemoryByteSource source(bytes);
    LibraryState state;
    return ReadLibraryFile(library, state, nullptr, source);
}

// Whether the writer had the reason it gave for leaving entry out, so that
// a report is matched to the right one of several entries at one address.
bool HasReason(const LibraryEntry& entry, LeftOutReason reason, LibraryFileType type) {
    switch (reason) {
    case LeftOutReason::DataAbove7F:
        return std::any_of(entry.data.get(), entry.data.get() + entry.length,
                           [](std::uint8_t b) { return b >= 0x80; });
    case LeftOutReason::AddressAbove7F:
        return (entry.address & ~SynthAddress{0x7F7F7F}) != 0;
    case LeftOutReason::TooLong:
        return entry.length > FormatOf(type).maxDataLength;
    }
    return false;
}

// What should come back: every entry read, less the ones the writer
// reported, in order.
std::vector<const LibraryEntry*> Expected(const LibraryList& read,
                                          const std::vector<LeftOutDataSet>& skipped,
                                          LibraryFileType type) {
    std::vector<const LibraryEntry*> expected;
    std::size_t next = 0;
    for (const LibraryEntry& entry : read) {
        if (next < skipped.size() && entry.address == skipped[next].address &&
            entry.length == skipped[next].length && HasReason(entry, skipped[next].reason, type)) {
            ++next;
        } else {
            expected.push_back(&entry);
        }
    }
    if (next != skipped.size()) {
        std::fprintf(stderr, "round trip: the writer reported a data set it did not leave out\n");
        std::abort();
    }
    return expected;
}

[[noreturn]] void Differs(const char* type, std::size_t index, const LibraryEntry* before,
                          const LibraryEntry* after) {
    std::fprintf(stderr, "round trip through %s: data set %zu", type, index);
    if (before) {
        std::fprintf(stderr, " read at 0x%06X (%d bytes)", static_cast<unsigned>(before->address),
                     before->length);
    }
    if (after) {
        std::fprintf(stderr, " came back at 0x%06X (%d bytes)",
                     static_cast<unsigned>(after->address), after->length);
    } else {
        std::fprintf(stderr, " did not come back");
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

bool Same(const LibraryEntry& a, const LibraryEntry& b) {
    return a.address == b.address && a.length == b.length &&
           std::equal(a.data.get(), a.data.get() + a.length, b.data.get());
}

void RoundTrip(const LibraryList& read, LibraryFileType type, const char* name) {
    MemoryByteSink sink;
    const WriteLibraryResult result = WriteLibrary(read, kDefaultDeviceId, type, "", sink);
    if (!result.ok) {
        std::fprintf(stderr, "round trip through %s: the writer failed in memory\n", name);
        std::abort();
    }
    const std::vector<const LibraryEntry*> expected = Expected(read, result.skipped, type);
    LibraryList back;
    const FileStatus status = ReadBytes(sink.bytes, back);
    if (!expected.empty() && status != FileStatus::Read) {
        std::fprintf(stderr, "round trip through %s: the written file reads as status %d\n", name,
                     static_cast<int>(status));
        std::abort();
    }
    for (std::size_t i = 0; i < std::max(expected.size(), back.size()); ++i) {
        const LibraryEntry* before = i < expected.size() ? expected[i] : nullptr;
        const LibraryEntry* after = i < back.size() ? &back[i] : nullptr;
        if (!before || !after || !Same(*before, *after)) {
            Differs(name, i, before, after);
        }
    }
}

} // namespace
} // namespace varnock

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock;
    LibraryList read;
    if (ReadBytes({data, size}, read) != FileStatus::Read || read.empty()) {
        return 0; // convert has nothing to write
    }
    RoundTrip(read, LibraryFileType::Exclusive, "out.syx");
    RoundTrip(read, LibraryFileType::Midi, "out.mid");
    return 0;
}
