#pragma once

#include <cstddef>
#include <cstdint>

namespace varnock {

// Where a library file is written. Every call reports whether all its bytes
// went out, so a full disk is seen at the write that hit it.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
    // Overwrites bytes already written, such as a length field.
    virtual bool WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t size) = 0;
    // Bytes written so far.
    virtual std::uint64_t Position() const = 0;
};

} // namespace varnock
