/*
 * Makes each library file in memory first: random bytes with names written over them are
 * classified into a LibraryList, WriteLibrary turns that into file bytes, and MakeCorpus saves
 * them. One seeded generator runs through all the files, so the contents of a file depend on those
 * made before it. The same count therefore gives the same corpus each time.
 */
#include "bench/CollectionCorpus.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/WriteLibrary.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace varnock::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kTonesPerFile = 40;
constexpr int kPatchesPerFile = 10;

void AddDataSet(LibraryList& library, SynthAddress address, const std::vector<std::uint8_t>& data) {
    ClassifyDataSet(library, nullptr, nullptr, address, static_cast<std::uint32_t>(data.size()),
                    data.data());
}

// Tone memory slots in 256-byte blocks and a run of patch memory in 190-byte
// pieces, every name told apart by the file's number.
std::vector<std::uint8_t> CorpusFile(int number, LibraryFileType type, std::mt19937& random) {
    LibraryList library;
    for (int t = 0; t < kTonesPerFile; ++t) {
        std::vector<std::uint8_t> slot(kToneMemorySlotSize);
        // MIDI exclusive data bytes must keep the top bit clear.
        std::generate(slot.begin(), slot.end(), [&] { return random() & 0x7F; });
        char name[16];
        // File 42, tone 7 gives "f00042-07 ". The remainder holds the number to five digits, so
        // names repeat from 100,000 files on. The name goes in after the random fill, which would
        // overwrite it.
        std::snprintf(name, sizeof name, "f%05d-%02d ", number % 100000, t % 100);
        std::copy(name, name + kToneNameLength, slot.begin());
        AddDataSet(library, ToneMemoryAddress(t), slot);
    }
    std::vector<std::uint8_t> patches(kPatchRecordSize * kPatchesPerFile);
    std::generate(patches.begin(), patches.end(), [&] { return random() & 0x7F; });
    for (int p = 0; p < kPatchesPerFile; ++p) {
        char name[32];
        std::snprintf(name, sizeof name, "Patch %05d %02d  ", number % 100000, p % 100);
        std::copy(name, name + kPatchNameLength,
                  patches.begin() + p * kPatchRecordSize + kPatchName);
    }
    // The cuts ignore record boundaries, so a patch can be split between two data sets; the last
    // piece is shortened to what is left.
    constexpr std::size_t kPiece = 190;
    for (std::size_t at = 0; at < patches.size(); at += kPiece) {
        const auto end =
            patches.begin() + static_cast<std::ptrdiff_t>(std::min(at + kPiece, patches.size()));
        AddDataSet(
            library, OffsetAddress(kPatchMemoryStart, static_cast<std::uint32_t>(at)),
            std::vector<std::uint8_t>(patches.begin() + static_cast<std::ptrdiff_t>(at), end));
    }
    MemoryByteSink sink;
    WriteLibrary(library, 0x10, type, "", sink);
    // Without the move, returning a member of a local would copy the whole file.
    return std::move(sink.bytes);
}

} // namespace

void MakeCorpus(const fs::path& root, int files) {
    std::mt19937 random(1234);
    for (int i = 0; i < files; ++i) {
        // File 250 goes to set2.
        const fs::path folder = root / ("set" + std::to_string(i / 100));
        fs::create_directories(folder);
        const bool syx = i % 2 == 0;
        const std::vector<std::uint8_t> bytes =
            CorpusFile(i, syx ? LibraryFileType::Exclusive : LibraryFileType::Midi, random);
        const fs::path path = folder / ("bank " + std::to_string(i) + (syx ? ".syx" : ".mid"));
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

} // namespace varnock::bench
