/*
 * Picks the single-tone entries out of a library and gives access to them by position. Load reads
 * a file and, on success, calls Count, which records how many tones there are and sorts their
 * positions by name. Listed turns a line number into such a position and Nth finds the entry.
 * Count must run again after the library changes, since nameOrder_ holds positions and not
 * pointers.
 */
#include "core/select/ToneLibrary.h"

#include <algorithm>
#include <numeric>

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneNames.h"

namespace varnock {

namespace {

bool IsTone(const LibraryEntry& entry) {
    return HoldsOneTone(entry.address, entry.length);
}

// Names of library tones are compared over all 10 bytes, zero bytes included.
int CompareToneNames(const std::uint8_t* a, const std::uint8_t* b) {
    for (int i = 0; i < kToneNameLength; ++i) {
        auto upper = [](std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
        const int x = upper(a[i]);
        const int y = upper(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

} // namespace

void ToneLibrary::Reset() {
    library_.Clear();
    nameOrder_.clear();
    toneCount_ = 0;
}

FileStatus ToneLibrary::Load(const std::string& path) {
    LibraryState state{0, prompter_};
    const FileStatus status = ReadLibraryFile(library_, state, nullptr, path);
    if (status == FileStatus::Read) {
        Count();
    }
    return status;
}

int ToneLibrary::Count() {
    const int count = static_cast<int>(std::count_if(library_.begin(), library_.end(), IsTone));
    // With no tones nameOrder_ may keep old positions, but Listed does not reach them because it
    // checks toneCount_ first.
    if (count > 0) {
        nameOrder_.resize(static_cast<std::size_t>(count));
        std::iota(nameOrder_.begin(), nameOrder_.end(), std::uint16_t{0});
        std::sort(nameOrder_.begin(), nameOrder_.end(), [this](std::uint16_t a, std::uint16_t b) {
            // Nth cannot return null here: every position is below count, and the library does not
            // change during the sort.
            return CompareToneNames(Nth(a)->data.get(), Nth(b)->data.get()) < 0;
        });
    }
    toneCount_ = count;
    return count;
}

const LibraryEntry* ToneLibrary::Nth(int m) const {
    if (m < 0) {
        return nullptr;
    }
    for (const LibraryEntry& entry : library_) {
        // The && makes m drop at tone entries only. With m = 1 the first tone lowers it to 0 and
        // the second is returned.
        if (IsTone(entry) && m-- == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const LibraryEntry* ToneLibrary::Listed(int m, bool sorted) const {
    if (m < 0 || m >= toneCount_) {
        return nullptr;
    }
    return Nth(sorted ? nameOrder_[static_cast<std::size_t>(m)] : m);
}

} // namespace varnock
