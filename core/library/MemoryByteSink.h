/*
 * Serves as a growing in-memory target for code that writes through ByteSink.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "core/library/ByteSink.h"

namespace varnock {

// Collects the bytes in memory.
class MemoryByteSink : public ByteSink {
  public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
        // data must not point into bytes itself, as the insertion may move the storage.
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    bool WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t size) override {
        // Only bytes already written can be replaced: with ten held, four fit at position 6 but
        // not at 8.
        if (position + size > bytes.size()) {
            return false;
        }
        std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(position));
        return true;
    }
    std::uint64_t Position() const override { return bytes.size(); }

    std::vector<std::uint8_t> bytes;
};

} // namespace varnock
