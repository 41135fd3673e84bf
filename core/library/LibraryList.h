#pragma once

#include <cstddef>
#include <vector>

#include "core/library/LibraryEntry.h"

namespace varnock {

// The data sets of a library file in file order. Only appending, walking and
// clearing are needed.
class LibraryList {
  public:
    void Append(LibraryEntry entry) { entries_.push_back(std::move(entry)); }
    void Clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const LibraryEntry& operator[](std::size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<LibraryEntry> entries_;
};

} // namespace varnock
