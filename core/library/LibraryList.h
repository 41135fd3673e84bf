#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "core/library/LibraryEntry.h"

namespace varnock {

// The data sets of a library file in file order. Only appending, walking and
// clearing are needed.
class LibraryList {
  public:
    // Called with each data set as it is appended.
    using EntryFunction = std::function<void(const LibraryEntry&)>;

    LibraryList() = default;
    // A list that hands each data set on and keeps none, so that a file of
    // any size is read in the same little memory; size() still counts them.
    explicit LibraryList(EntryFunction handOn) : handOn_(std::move(handOn)) {}

    void Append(LibraryEntry entry) {
        ++count_;
        if (handOn_) {
            handOn_(entry);
        } else {
            entries_.push_back(std::move(entry));
        }
    }
    void Clear() {
        entries_.clear();
        count_ = 0;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const LibraryEntry& operator[](std::size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<LibraryEntry> entries_;
    std::size_t count_ = 0;
    EntryFunction handOn_;
};

} // namespace varnock
