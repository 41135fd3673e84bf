// What the Open Library dialog adds to reading a library: the same file of
// 192 data sets (all tone and patch memory) read by the core reader into a
// string list, and selected in the dialog, which lists it in its list box.

#include <QApplication>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "bench/CountingPrompter.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/library/LibraryList.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/Clock.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/Session.h"
#include "gui/library/LibraryFileDialog.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/widgets/RecordList.h"

using namespace varnock;

namespace {

void AppendDataSet(std::vector<std::uint8_t>& file, SynthAddress address, int length) {
    const std::vector<std::uint8_t> data(static_cast<std::size_t>(length), 0x20);
    std::uint8_t message[kInputBufferSize];
    const int size =
        EncodeMessage(kDefaultDeviceId, message, data.data(), length, SysExMessage::kDT1, address);
    file.insert(file.end(), message, message + size);
}

// Written once per run into a temporary folder.
const std::string& LibraryPath() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        std::vector<std::uint8_t> file;
        for (int tone = 0; tone < 64; ++tone) {
            AppendDataSet(file, ToneMemoryAddress(tone), kToneRecordSize);
        }
        for (int slot = 0; slot < 128; ++slot) {
            AppendDataSet(file, PatchMemoryAddress(slot), kPatchRecordSize);
        }
        std::string name = dir.filePath("full.syx").toStdString();
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        return name;
    }();
    return path;
}

void BM_CoreReaderLines(benchmark::State& state) {
    const std::string& path = LibraryPath();
    for (auto _ : state) {
        LibraryList library;
        LibraryState libraryState;
        StringDisplayList display;
        ReadLibraryFile(library, libraryState, &display, path);
        benchmark::DoNotOptimize(display.lines.data());
    }
}
BENCHMARK(BM_CoreReaderLines)->Unit(benchmark::kMillisecond);

void BM_DialogSelectionListed(benchmark::State& state) {
    SteadyClock clock;
    VirtualMidiSystem instrument({}, clock);
    CountingPrompter prompter;
    Session session(QString::fromStdString(LibraryPath() + ".ini"), instrument, clock, &prompter);
    OpenLibraryDialog dialog(nullptr, session.state, session.link, session.memory, nullptr);
    dialog.show();
    const QString path = QString::fromStdString(LibraryPath());
    auto* files = dialog.FileDialog()->findChild<QListView*>("listView");
    const auto* model = static_cast<const QFileSystemModel*>(files->model());
    const QModelIndex file = model->index(path);
    QItemSelectionModel* selection = files->selectionModel();
    files->setFocus(); // a click in the list gives it the focus
    for (auto _ : state) {
        // As a click in the file list does.
        selection->clearSelection();
        selection->select(file, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.Contents()->Count());
    }
    if (dialog.Contents()->Count() == 0) {
        state.SkipWithError("the selection listed nothing");
    }
    state.counters["lines"] = dialog.Contents()->Count();
}
BENCHMARK(BM_DialogSelectionListed)->Unit(benchmark::kMillisecond);

} // namespace
