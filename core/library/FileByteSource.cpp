/*
 * Feeds a file to the ByteSource reading code one window at a time, and repositions it on request.
 */
#include "core/library/FileByteSource.h"

#include <cstdint>
#include <limits>

namespace varnock {

FileByteSource::FileByteSource(const std::string& path)
    : file_(std::fopen(path.c_str(), "rb")), window_(new std::uint8_t[kWindowSize]) {
    if (file_ != nullptr) {
        // NextWindow already reads in large blocks, so stdio's own buffer would only copy the
        // bytes twice.
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
}

FileByteSource::~FileByteSource() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::span<const std::uint8_t> FileByteSource::NextWindow() {
    if (file_ == nullptr) {
        failed_ = true;
        return {};
    }
    std::size_t got = std::fread(window_.get(), 1, kWindowSize, file_);
    // Bytes read before an error are still delivered; the failure shows once a read yields
    // nothing.
    if (got == 0 && std::ferror(file_)) {
        failed_ = true;
    }
    return {window_.get(), got};
}

bool FileByteSource::SeekTo(std::uint64_t pos) {
    if (file_ == nullptr || pos > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
        return false;
    }
    if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) {
        return false;
    }
    std::clearerr(file_);
    return true;
}

} // namespace varnock
