#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/library/FileStatus.h"

namespace varnock {

struct LibraryEntry;
class LibraryList;
struct LibraryState;

constexpr const char* kLibraryNotLoadedCaption = "Library Not Loaded";
constexpr const char* kNoToneDataText = "No tone data found in \"%s\"";

// The tones of the library in use as a tone selection lists them: every data
// set of exactly one tone record, whatever its address, in file order or in
// name order. Nothing is listed until Count has run.
class ToneLibrary {
  public:
    explicit ToneLibrary(LibraryState& state) : state_(state) {}

    // Empties the library in use, or makes storage the library in use when
    // there is none, and lists nothing.
    void Reset(LibraryList& storage);
    // Reads a library file into the library in use (exclusive file, else MIDI
    // file); lists its tones only when it was read. ReadError also when the
    // file does not open.
    FileStatus Load(const std::string& path);

    // Counts the tone records of the library in use and sorts them by name.
    int Count();
    // The m-th tone record of the library in use (from 0), or null.
    const LibraryEntry* Nth(int m) const;
    // The m-th listed tone in file order, or in name order when sorted.
    const LibraryEntry* Listed(int m, bool sorted) const;

    int ListedCount() const { return toneCount_; }

  private:
    LibraryState& state_;
    std::vector<std::uint16_t> nameOrder_;
    int toneCount_ = 0;
};

} // namespace varnock
