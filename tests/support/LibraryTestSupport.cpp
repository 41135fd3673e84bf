/*
 * Builds exclusive messages and Standard MIDI File bytes in memory and runs them through the
 * library readers. The event builders return whole events with a zero delta time, so Concat can
 * join them, Track can wrap the result and SmfHeader goes in front. ReadSyx and ReadMid take such
 * bytes and keep the entries, display, state and status together in one LoadedLibrary.
 */
#include "tests/support/LibraryTestSupport.h"

#include <fstream>
#include <iterator>

#include "core/library/ExclusiveFileReader.h"
#include "core/library/MemoryByteSource.h"
#include "core/library/MidiFileReader.h"
#include "tests/support/DataSets.h"

namespace varnock::test {

Bytes DataSet(SynthAddress address, const Bytes& data, std::uint8_t device) {
    return testing::EncodedDataSet(address, data, device);
}

// The mask keeps every byte within the 7 bits a MIDI data byte may use: count 4 from start 126
// gives 126, 127, 0, 1.
Bytes Ramp(std::size_t count, std::uint8_t start) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>((start + i) & 0x7F);
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Works from the last byte back: the lowest 7 bits go in with the top bit clear, which marks the
// end, and each higher group is put in front with the top bit set. 200 gives 81 48 in hex, and 0
// still gives one byte.
Bytes VarLen(std::uint32_t value) {
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0) {
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    }
    return out;
}

Bytes SmfHeader(std::uint16_t tracks, std::uint16_t format, std::uint16_t division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            static_cast<std::uint8_t>(format >> 8),
            static_cast<std::uint8_t>(format),
            static_cast<std::uint8_t>(tracks >> 8),
            static_cast<std::uint8_t>(tracks),
            static_cast<std::uint8_t>(division >> 8),
            static_cast<std::uint8_t>(division)};
}

// The length counts events alone, not the 8 bytes ahead of them. No end event is added, so events
// must carry its own EndOfTrack.
Bytes Track(const Bytes& events) {
    const auto n = static_cast<std::uint32_t>(events.size());
    Bytes out{'M',
              'T',
              'r',
              'k',
              static_cast<std::uint8_t>(n >> 24),
              static_cast<std::uint8_t>(n >> 16),
              static_cast<std::uint8_t>(n >> 8),
              static_cast<std::uint8_t>(n)};
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// message must begin with its F0, which is written ahead of the length and so left out of it: an
// 11-byte message becomes 00 F0 0A and its last 10 bytes.
Bytes SysExEvent(const Bytes& message) {
    return Concat({{0x00, 0xF0},
                   VarLen(static_cast<std::uint32_t>(message.size() - 1)),
                   Bytes(message.begin() + 1, message.end())});
}

Bytes MetaEvent(std::uint8_t type, const std::string& text) {
    return Concat({{0x00, 0xFF, type},
                   VarLen(static_cast<std::uint32_t>(text.size())),
                   Bytes(text.begin(), text.end())});
}

Bytes EndOfTrack() {
    return {0x00, 0xFF, 0x2F, 0x00};
}

FileStatus ReadSyx(LoadedLibrary& loaded, const Bytes& bytes) {
    MemoryByteSource source(bytes);
    loaded.status = ReadExclusiveFile(loaded.library, loaded.state, &loaded.display, source);
    return loaded.status;
}

FileStatus ReadMid(LoadedLibrary& loaded, const Bytes& bytes) {
    MemoryByteSource source(bytes);
    loaded.status = ReadMidiFile(loaded.library, loaded.state, &loaded.display, source);
    return loaded.status;
}

Bytes EntryData(const LibraryEntry& entry) {
    return Bytes(entry.data.get(), entry.data.get() + entry.length);
}

std::filesystem::path RealFile(const std::string& relative) {
    std::filesystem::path path = std::filesystem::path(VARNOCK_TESTDATA_DIR) / relative;
    return std::filesystem::exists(path) ? path : std::filesystem::path();
}

// A file that cannot be opened gives empty bytes, just as an empty file does.
Bytes ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace varnock::test
