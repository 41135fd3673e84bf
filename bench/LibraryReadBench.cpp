// Parse throughput of the two library readers on a generated 50 MB file of
// tone data sets, with and without a display list. The files are written once
// into VARNOCK_BENCH_DIR (default: the temporary folder), where
// bench/library_read_vs_mido.py reads them with mido for the reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

#include "core/library/AtomicFileSink.h"
#include "core/library/DisplayList.h"
#include "core/library/ExclusiveFileReader.h"
#include "core/library/FileByteSource.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/LibraryWriter.h"
#include "core/library/MidiFileReader.h"
#include "core/midi/MidiLink.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = 50u * 1000 * 1000;

fs::path BenchFolder() {
    const char* folder = std::getenv("VARNOCK_BENCH_DIR");
    return folder ? fs::path(folder) : fs::temp_directory_path() / "varnock-library-bench";
}

// Whole tone memory slots, one message each, as librarians dump them.
std::vector<std::uint8_t> ToneMessage(int i) {
    std::uint8_t data[kToneMemorySlotSize];
    for (int b = 0; b < kToneMemorySlotSize; ++b) {
        data[b] = static_cast<std::uint8_t>((i * 31 + b * 7) & 0x7F);
    }
    std::snprintf(reinterpret_cast<char*>(data), 11, "Tone %05d", i % 100000);
    MidiLink link;
    std::vector<std::uint8_t> message(kToneMemorySlotSize + SysExMessage::kDataOverhead);
    EncodeMessage(link, message.data(), data, kToneMemorySlotSize, SysExMessage::kDT1,
                  ToneMemoryAddress(i % kToneMemoryCount));
    return message;
}

// Streamed to disk, so the generator adds nothing to the peak memory measured.
void WriteBenchFile(const fs::path& path, LibraryFileType type) {
    if (fs::exists(path) && fs::file_size(path) >= kFileSize) {
        return;
    }
    fs::create_directories(path.parent_path());
    AtomicFileSink sink(path.string());
    auto writer = MakeLibraryWriter(type, sink);
    bool ok = sink.Open() && writer->Begin("Benchmark tones");
    for (int i = 0; ok && sink.Position() < kFileSize; ++i) {
        const std::vector<std::uint8_t> message = ToneMessage(i);
        ok = writer->WriteBlock(message.data(), static_cast<int>(message.size())) == kBlockWritten;
    }
    if (!(ok && writer->Finish() && sink.Commit())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

const fs::path& BenchFile(LibraryFileType type) {
    static const fs::path syx = BenchFolder() / "tones.syx";
    static const fs::path mid = BenchFolder() / "tones.mid";
    const fs::path& path = type == LibraryFileType::Exclusive ? syx : mid;
    WriteBenchFile(path, type);
    return path;
}

// Heap bytes in use: what a read leaves allocated is the library (and the
// display lines), never a copy of the file.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

template <FileStatus (*Reader)(LibraryList&, LibraryState&, DisplayList*, ByteSource&)>
void BM_Read(benchmark::State& state, LibraryFileType type) {
    const fs::path& path = BenchFile(type);
    const bool withDisplay = state.range(0) != 0;
    std::size_t entries = 0;
    std::size_t heap = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        LibraryList library;
        StringDisplayList display;
        LibraryState libraryState;
        FileByteSource file(path.string());
        if (Reader(library, libraryState, withDisplay ? &display : nullptr, file) !=
            FileStatus::Read) {
            state.SkipWithError("the bench file did not read");
        }
        entries = library.size();
        heap = HeapInUse() - before;
        benchmark::DoNotOptimize(display.lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(path)));
    state.counters["data_sets"] = static_cast<double>(entries);
    state.counters["library_MB"] = static_cast<double>(entries * kToneMemorySlotSize) / 1e6;
    state.counters["heap_MB"] = static_cast<double>(heap) / 1e6;
}

void BM_ReadExclusiveFile(benchmark::State& state) {
    BM_Read<ReadExclusiveFile>(state, LibraryFileType::Exclusive);
}
void BM_ReadMidiFile(benchmark::State& state) {
    BM_Read<ReadMidiFile>(state, LibraryFileType::Midi);
}

BENCHMARK(BM_ReadExclusiveFile)->ArgName("display")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMidiFile)->ArgName("display")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnock
