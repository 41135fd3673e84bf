// The collection on a generated corpus: 10,000 library files (half .syx,
// half .mid) of 50 records each, 500,000 records in all, made in a temporary
// folder that is removed afterwards. Prints the time to index it from cold,
// to rescan it unchanged and the median time of a name search.
//
//   collection_bench [FILES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/WriteLibrary.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace {

using namespace varnock;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
        std::generate(slot.begin(), slot.end(), [&] { return random() & 0x7F; });
        char name[16];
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
    return std::move(sink.bytes);
}

void MakeCorpus(const fs::path& root, int files) {
    std::mt19937 random(1234);
    for (int i = 0; i < files; ++i) {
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

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path root =
        fs::temp_directory_path() / ("collection-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    MakeCorpus(root / "corpus", files);

    CollectionIndex index;
    if (index.Open((root / "collection.sqlite").string()) != kCollectionOk) {
        std::fprintf(stderr, "%s\n", index.Error().c_str());
        return 1;
    }
    const std::vector<std::string> folders{(root / "corpus").string()};
    Clock::time_point start = Clock::now();
    const ScanResult cold = ScanFolders(index, folders);
    const double coldSeconds = Seconds(start);
    start = Clock::now();
    const ScanResult warm = ScanFolders(index, folders);
    const double rescanSeconds = Seconds(start);
    std::int64_t records = 0;
    index.RecordCount(records);

    std::vector<double> searches;
    std::mt19937 random(99);
    std::size_t hits = 0;
    for (int q = 0; q < 101; ++q) {
        char text[8];
        std::snprintf(text, sizeof text, "f%05d",
                      static_cast<int>(random() % static_cast<unsigned>(files)));
        std::vector<IndexedRecord> found;
        start = Clock::now();
        index.Search({text, std::nullopt, false}, found);
        searches.push_back(Seconds(start) * 1000);
        hits += found.size();
    }
    std::nth_element(searches.begin(), searches.begin() + 50, searches.end());

    std::printf("files %d (%d added), records %lld\n", files, cold.added,
                static_cast<long long>(records));
    std::printf("cold index      %8.2f s   (target < 30 s)\n", coldSeconds);
    std::printf("rescan          %8.3f s   (target < 1 s, %d unchanged)\n", rescanSeconds,
                warm.unchanged);
    std::printf("search median   %8.2f ms  (target < 10 ms, %zu hits in 101 searches)\n",
                searches[50], hits);
    index.Close();
    fs::remove_all(root);
    return 0;
}
