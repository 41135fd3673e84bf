#pragma once

#include <algorithm>
#include <span>

#include "core/library/ByteSource.h"

namespace varnock {

// Reads a block of memory the caller keeps alive; one window spans it all.
class MemoryByteSource : public ByteSource {
  public:
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  protected:
    std::span<const std::uint8_t> NextWindow() override {
        std::span<const std::uint8_t> rest = bytes_.subspan(pos_);
        pos_ = bytes_.size();
        return rest;
    }
    bool SeekTo(std::uint64_t pos) override {
        pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(pos, bytes_.size()));
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace varnock
