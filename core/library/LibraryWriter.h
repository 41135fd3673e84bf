#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace varnock {

class ByteSink;

// The two file types a library is saved as, in the order the save dialog
// offers them.
enum class LibraryFileType : int { Exclusive = 0, Midi = 1 };

constexpr int kBlockWritten = 0;
constexpr int kBlockWriteFailed = 1;

// Writes complete exclusive messages (F0 .. F7) as one library file.
class LibraryWriter {
  public:
    virtual ~LibraryWriter() = default;
    // Whatever precedes the first message; false when a write failed.
    virtual bool Begin(std::string_view comment) = 0;
    // kBlockWritten, or kBlockWriteFailed when a write failed.
    virtual int WriteBlock(const std::uint8_t* message, int length) = 0;
    // Whatever follows the last message; false when a write failed.
    virtual bool Finish() = 0;
};

// The writer of the type's format (core/library/LibraryFormat.h).
std::unique_ptr<LibraryWriter> MakeLibraryWriter(LibraryFileType type, ByteSink& sink);

} // namespace varnock
