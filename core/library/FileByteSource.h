#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/library/ByteSource.h"

namespace varnock {

// Reads a file through a fixed 64 KiB window, so memory stays flat whatever
// the file's size. Pipes work as long as nothing seeks back past the window.
class FileByteSource : public ByteSource {
  public:
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

  protected:
    std::span<const std::uint8_t> NextWindow() override;
    bool SeekTo(std::uint64_t pos) override;

  private:
    static constexpr std::size_t kWindowSize = 64 * 1024;

    std::FILE* file_ = nullptr;
    std::unique_ptr<std::uint8_t[]> window_;
};

} // namespace varnock
