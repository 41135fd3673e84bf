/*
 * Fills a folder tree with generated library files. A pool of shared sounds is drawn first; each
 * file then mixes copies from that pool with sounds of its own, gathers them as data sets in a
 * library list, and is serialised in memory before its bytes go to disk. One random generator runs
 * through all of it by reference, so adding, dropping or moving a single draw changes every sound
 * and name drawn after it.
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
// Sounds shared between files, and how many of a file's tones are copies.
constexpr int kSharedTones = 4000;
// Of a file's 40 tones about 28 are copies. Over 10,000 files that is some 280,000 copies of 4000
// sounds, around 70 of each.
constexpr int kSharedPercent = 70;

// 12 adjectives, 16 nouns and 10 digits give 1920 names, fewer than the shared tones, so different
// sounds are bound to share names.
constexpr const char* kAdjectives[] = {"Warm", "Soft", "Fat",  "Bright", "Dark", "Big",
                                       "Old",  "New",  "Deep", "Thin",   "Hard", "Slow"};
constexpr const char* kNouns[] = {"Piano", "EPiano", "Organ", "Strings", "Brass", "Flute",
                                  "Bass",  "Guitar", "Bells", "Pad",     "Lead",  "Synth",
                                  "Choir", "Drums",  "FX",    "Harp"};

void AddDataSet(LibraryList& library, SynthAddress address, const std::vector<std::uint8_t>& data) {
    ClassifyDataSet(library, nullptr, nullptr, address, static_cast<std::uint32_t>(data.size()),
                    data.data());
}

// A name of common words: "Warm Pad 3".
void CommonName(std::mt19937& random, char* out, std::size_t size) {
    // The trailing spaces fill the fixed-length name field that callers copy; without them a short
    // name such as "Fat FX 3" would bring its terminating zero into the record.
    std::snprintf(out, size, "%s %s %u          ", kAdjectives[random() % std::size(kAdjectives)],
                  kNouns[random() % std::size(kNouns)], static_cast<unsigned>(random() % 10));
}

std::vector<std::uint8_t> RandomSlot(std::mt19937& random) {
    std::vector<std::uint8_t> slot(kToneMemorySlotSize);
    // MIDI data bytes carry seven bits, so the top bit is masked off.
    std::generate(slot.begin(), slot.end(), [&] { return random() & 0x7F; });
    return slot;
}

// Tone memory slots in 256-byte blocks and a run of patch memory in 190-byte
// pieces.
std::vector<std::uint8_t> CorpusFile(int number, LibraryFileType type, std::mt19937& random,
                                     const std::vector<std::vector<std::uint8_t>>& shared) {
    LibraryList library;
    for (int t = 0; t < kTonesPerFile; ++t) {
        const bool copy = static_cast<int>(random() % 100) < kSharedPercent;
        // Held by value: renaming a copy below must leave the shared sound as it is for later
        // files.
        std::vector<std::uint8_t> slot =
            copy ? shared[random() % shared.size()] : RandomSlot(random);
        char name[48];
        // A copy keeps its name half of the time.
        if (!copy || random() % 2 == 0) {
            CommonName(random, name, sizeof name);
            std::copy(name, name + kToneNameLength, slot.begin());
        }
        AddDataSet(library, ToneMemoryAddress(t), slot);
    }
    std::vector<std::uint8_t> patches(kPatchRecordSize * kPatchesPerFile);
    std::generate(patches.begin(), patches.end(), [&] { return random() & 0x7F; });
    for (int p = 0; p < kPatchesPerFile; ++p) {
        char name[48];
        // File and patch number are part of the name: the fourth patch of file 1234 may be "Piano
        // 01234 03".
        std::snprintf(name, sizeof name, "%s %05d %02d         ",
                      kNouns[random() % std::size(kNouns)], number % 100000, p % 100);
        std::copy(name, name + kPatchNameLength,
                  patches.begin() + p * kPatchRecordSize + kPatchName);
    }
    constexpr std::size_t kPiece = 190;
    // The offset counts plain bytes (0, 190, 380), and the last piece is cut at the end of the
    // data.
    for (std::size_t at = 0; at < patches.size(); at += kPiece) {
        const auto end =
            patches.begin() + static_cast<std::ptrdiff_t>(std::min(at + kPiece, patches.size()));
        AddDataSet(
            library, OffsetAddress(kPatchMemoryStart, static_cast<std::uint32_t>(at)),
            std::vector<std::uint8_t>(patches.begin() + static_cast<std::ptrdiff_t>(at), end));
    }
    MemoryByteSink sink;
    WriteLibrary(library, 0x10, type, "", sink);
    // A member is not moved implicitly on return; without the move the whole file would be copied.
    return std::move(sink.bytes);
}

} // namespace

// The seed is fixed, so runs of one build draw the same sounds. File 250 becomes "set2/bank
// 250.syx".
void MakeCorpus(const fs::path& root, int files) {
    std::mt19937 random(1234);
    std::vector<std::vector<std::uint8_t>> shared;
    for (int i = 0; i < kSharedTones; ++i) {
        shared.push_back(RandomSlot(random));
        char name[48];
        CommonName(random, name, sizeof name);
        std::copy(name, name + kToneNameLength, shared.back().begin());
    }
    for (int i = 0; i < files; ++i) {
        const fs::path folder = root / ("set" + std::to_string(i / 100));
        fs::create_directories(folder);
        const bool syx = i % 2 == 0;
        const std::vector<std::uint8_t> bytes =
            CorpusFile(i, syx ? LibraryFileType::Exclusive : LibraryFileType::Midi, random, shared);
        const fs::path path = folder / ("bank " + std::to_string(i) + (syx ? ".syx" : ".mid"));
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

} // namespace varnock::bench
