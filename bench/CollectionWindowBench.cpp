// The collection window opening on a generated collection: FILES library
// files of 50 records each (10,000 files, 500,000 records by default), made
// and indexed in a temporary folder that is removed afterwards. Prints the
// median time from making the window to its first paint with the first page
// of its records listed.
//
//   collection_window_bench [FILES]
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CollectionCorpus.h"
#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/synth/SynthMemory.h"
#include "gui/state/ProgramState.h"
#include "gui/tools/CollectionWindow.h"

namespace {

using namespace varnock;
namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

// Odd, so that the median is one measured opening: index 3, with three on either side.
constexpr int kOpenings = 7;

// Answers at once, so no box can hold up a timed opening.
class SilentPrompter : public Prompter {
  public:
    PromptButton Show(const Prompt&) override { return PromptButton::No; }
};

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Must come before the QApplication, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    varnock::bench::MakeCorpus(root / "corpus", files);
    const std::string database = (root / "collection.sqlite").string();
    std::int64_t records = 0;
    {
        // The block ends the index's life before the first window opens the same database. The
        // scan runs only if the open succeeded, and either failure ends the run with the index's
        // own error text.
        CollectionIndex index;
        if (index.Open(database) != kCollectionOk ||
            ScanFolders(index, {(root / "corpus").string()}).result != kCollectionOk) {
            std::fprintf(stderr, "%s\n", index.Error().c_str());
            return 1;
        }
        index.RecordCount(records);
    }

    // Declared in order of dependence: the link is built from the four objects above it, and
    // destruction in reverse order takes it down before them.
    SteadyClock clock;
    VirtualMidiSystem instrument(VirtualMidiOptions{}, clock);
    SilentPrompter prompter;
    MidiPorts ports;
    MidiLink link(ports, instrument, clock, prompter);
    SynthMemory memory;
    ProgramState state;
    std::vector<double> openings;
    int listed = 0;
    for (int i = 0; i < kOpenings; ++i) {
        // The clock starts before the constructor, so building the window counts too. The window
        // is destroyed at the end of each pass, after the time is taken, so closing it does not
        // count.
        const WallClock::time_point start = WallClock::now();
        CollectionWindow window(link, memory, state, prompter, dir.filePath("QUILLAN.INI"));
        window.Open(database);
        window.show();
        QApplication::processEvents();
        openings.push_back(std::chrono::duration<double>(WallClock::now() - start).count() * 1000);
        listed = window.Model().rowCount();
    }
    // Only the middle element needs to be in its sorted place, so a full sort is not needed.
    std::nth_element(openings.begin(), openings.begin() + kOpenings / 2, openings.end());
    std::printf("records %lld, listed %d\n", static_cast<long long>(records), listed);
    std::printf("window opens    %8.1f ms  (target < 200 ms, median of %d)\n",
                openings[kOpenings / 2], kOpenings);
    // The target is only printed: a slower median still exits with 0.
    return 0;
}
