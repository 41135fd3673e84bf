#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace varnock {

// A forward byte stream over a file or a memory block, read through a window
// of bytes the implementation refills. Readers walk it byte by byte at memory
// speed and never need the whole file in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // The next byte, or -1 at the end (or after a failure).
    int ReadByte() {
        if (next_ < end_) {
            return *next_++;
        }
        return Refill() ? *next_++ : -1;
    }

    // Reads up to n bytes into out; returns how many were read.
    std::size_t Read(std::uint8_t* out, std::size_t n);

    // Passes over up to n bytes.
    void Skip(std::uint64_t n);

    // Consumes bytes up to and including the next stop byte. The first
    // keepMax bytes before it are copied to keep and counted in kept. False
    // when the source ended before a stop byte came.
    bool ReadUntil(std::uint8_t stop, std::uint8_t* keep, std::size_t keepMax, std::size_t& kept);

    // Goes back to the first byte; false when that is not possible.
    bool Rewind();

    // The count of bytes consumed so far.
    std::uint64_t Position() const {
        return windowStart_ + static_cast<std::uint64_t>(next_ - begin_);
    }

    // Set once reading failed for another reason than the end of the data.
    bool Failed() const { return failed_; }

  protected:
    // The next window of bytes after the current one; empty at the end or on
    // a failure (then also set failed_).
    virtual std::span<const std::uint8_t> NextWindow() = 0;
    // Makes the next window start at pos; false if the source cannot seek.
    virtual bool SeekTo(std::uint64_t pos) = 0;

    bool failed_ = false;

  private:
    bool Refill();

    const std::uint8_t* begin_ = nullptr;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t windowStart_ = 0;
};

} // namespace varnock
