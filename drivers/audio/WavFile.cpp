/*
 * Encodes a rendered sound as WAV in memory, then writes the finished bytes through an
 * AtomicFileSink. libsndfile works through five callbacks that treat a MemoryFile's bytes and
 * position as a file's content and cursor. An encoding error returns before the sink is made, so
 * it leaves the target path alone.
 */
#include "drivers/audio/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/library/AtomicFileSink.h"

namespace varnock {

namespace {

// libsndfile writes into memory through its virtual I/O; the finished bytes
// then go to the file in one piece.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? file->position
                            : whence == SEEK_END ? static_cast<sf_count_t>(file->bytes.size())
                                                 : 0;
    // A position before the start is held at 0. One past the end is allowed, and a later Write
    // fills the gap with zeros as it grows the vector.
    file->position = std::max<sf_count_t>(0, base + offset);
    return file->position;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // Limited to what is left: with 100 bytes and the position at 90, a request for 20 gives 10.
    const sf_count_t n = std::clamp<sf_count_t>(size - file->position, 0, count);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

sf_count_t Write(const void* in, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto end = static_cast<std::size_t>(file->position + count);
    // Grows the vector but never shortens it, since libsndfile seeks back to complete the header
    // and the samples behind it must stay.
    if (end > file->bytes.size()) {
        file->bytes.resize(end);
    }
    std::memcpy(file->bytes.data() + file->position, in, static_cast<std::size_t>(count));
    file->position += count;
    return count;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

std::string Encode(const RenderedSound& sound, MemoryFile& file) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sound.sampleRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (out == nullptr) {
        return sf_strerror(nullptr);
    }
    // Interleaved, left first: frame 3 fills elements 6 and 7. The left side alone sets the
    // length, so the right must be at least as long.
    std::vector<float> frames(sound.left.size() * 2);
    for (std::size_t i = 0; i < sound.left.size(); ++i) {
        frames[2 * i] = sound.left[i];
        frames[2 * i + 1] = sound.right[i];
    }
    const auto count = static_cast<sf_count_t>(sound.left.size());
    const bool written = sf_writef_float(out, frames.data(), count) == count;
    // The text is fetched before sf_close, which frees the handle that holds the error.
    std::string error = written ? "" : sf_strerror(out);
    sf_close(out);
    return error;
}

} // namespace

std::string WriteWavFile(const std::string& path, const RenderedSound& sound) {
    MemoryFile file;
    if (std::string error = Encode(sound, file); !error.empty()) {
        return error;
    }
    AtomicFileSink sink(path);
    if (!sink.Open() || !sink.Write(file.bytes.data(), file.bytes.size()) || !sink.Commit()) {
        const int error = sink.Error();
        return error != 0 ? std::strerror(error) : "the file could not be written";
    }
    return {};
}

} // namespace varnock
