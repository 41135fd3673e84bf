#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/library/FileStatus.h"
#include "core/library/LibraryList.h"

namespace varnock {

class Prompter;

constexpr const char* kLibraryNotLoadedCaption = "Library Not Loaded";
constexpr const char* kNoToneDataText = "No tone data found in \"%s\"";

// A tone selection's own library and the tones it lists from it: every data
// set of exactly one tone record, whatever its address, in file order or in
// name order; a tone memory slot as the instrument dumps it counts as well.
// Nothing is listed until Count has run. The library ends with
// its owner, so no other dialog ever lists its tones.
class ToneLibrary {
  public:
    // prompter shows the out-of-memory box of the readers; it may be null.
    explicit ToneLibrary(Prompter* prompter) : prompter_(prompter) {}

    // Empties the library and lists nothing.
    void Reset();
    // Reads a library file into the library (exclusive file, else MIDI file);
    // lists its tones only when it was read. ReadError also when the file
    // does not open.
    FileStatus Load(const std::string& path);

    // Counts the tone records of the library and sorts them by name.
    int Count();
    // The m-th tone record of the library (from 0), or null.
    const LibraryEntry* Nth(int m) const;
    // The m-th listed tone in file order, or in name order when sorted.
    const LibraryEntry* Listed(int m, bool sorted) const;

    int ListedCount() const { return toneCount_; }
    const LibraryList& Library() const { return library_; }

  private:
    Prompter* prompter_;
    LibraryList library_;
    std::vector<std::uint16_t> nameOrder_;
    int toneCount_ = 0;
};

} // namespace varnock
