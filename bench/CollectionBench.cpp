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

#include "bench/CollectionCorpus.h"
#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"

namespace {

using namespace varnock;
using varnock::bench::MakeCorpus;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Takes its own copy because nth_element reorders the values. The list must not be empty; 101
// times give the one at index 50, and an even count gives the upper of the two middle ones.
double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                     times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Must come to 1 or more: the name search takes a remainder by it, and the folder median needs
    // at least one folder.
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path root =
        fs::temp_directory_path() / ("collection-bench-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would make the first scan less than
    // cold.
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
    // Nothing has changed on disk since the first scan, so this times only the finding out that
    // every file is known.
    const ScanResult warm = ScanFolders(index, folders);
    const double rescanSeconds = Seconds(start);
    std::int64_t records = 0;
    index.RecordCount(records);

    std::vector<double> searches;
    // The fixed seed asks for the same names in each run with the same file count, which keeps the
    // medians comparable.
    std::mt19937 random(99);
    std::size_t hits = 0;
    for (int q = 0; q < 101; ++q) {
        char text[8];
        // The text is the start of the tone names in one corpus file: number 42 gives "f00042",
        // which all forty tones of that file share.
        std::snprintf(text, sizeof text, "f%05d",
                      static_cast<int>(random() % static_cast<unsigned>(files)));
        std::vector<IndexedRecord> found;
        start = Clock::now();
        index.Search({text, std::nullopt, false}, found);
        searches.push_back(Seconds(start) * 1000);
        hits += found.size();
    }
    // A folder chosen in the window's tree: its records as the window lists them.
    std::vector<double> folderSearches;
    // The corpus puts a hundred files in a folder, so 250 files give set0 to set2, the last one
    // half full.
    for (int set = 0; set * 100 < files; ++set) {
        RecordQuery query;
        query.folder = (root / "corpus" / ("set" + std::to_string(set))).string();
        // A full folder holds 100 files of 50 records, 5,000 in all, so this limit cuts none of
        // them off.
        query.limit = 5001;
        std::vector<IndexedRecord> found;
        start = Clock::now();
        index.Search(query, found);
        folderSearches.push_back(Seconds(start) * 1000);
    }

    std::printf("files %d (%d added), records %lld\n", files, cold.added,
                static_cast<long long>(records));
    std::printf("cold index      %8.2f s   (target < 30 s)\n", coldSeconds);
    std::printf("rescan          %8.3f s   (target < 1 s, %d unchanged)\n", rescanSeconds,
                warm.unchanged);
    std::printf("search median   %8.2f ms  (target < 10 ms, %zu hits in 101 searches)\n",
                Median(searches), hits);
    std::printf(
        "folder median   %8.2f ms  (slowest %.2f ms, %zu folders)\n", Median(folderSearches),
        *std::max_element(folderSearches.begin(), folderSearches.end()), folderSearches.size());
    // The database lies under root, so it is closed before the folder is deleted.
    index.Close();
    fs::remove_all(root);
    return 0;
}
