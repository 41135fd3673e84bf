/*
 * Walks back-to-back exclusive messages and hands those that carry a D-10 data set to
 * ClassifyDataSet, which fills the library. Each turn of the loop completes a fixed-size header,
 * then either passes over the rest up to the F7 or keeps it as the body. The kinds found gather in
 * state.loadedKinds, which is cleared at the start.
 */
#include "core/library/ExclusiveFileReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/library/ByteSource.h"
#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryState.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

using namespace SysExMessage;
using ExclusiveFile::kHeaderSize;
using ExclusiveFile::kMaxBody;

bool IsD10DataSet(const std::uint8_t* header) {
    // The device byte is not compared, so dumps from a unit with another identifier are taken too.
    return header[kManufacturerOffset] == kRolandId && header[kModelOffset] == ModelId &&
           header[kCommandOffset] == kDT1;
}

SynthAddress HeaderAddress(const std::uint8_t* header) {
    return static_cast<SynthAddress>(header[kAddressOffset]) << 16 |
           static_cast<SynthAddress>(header[kAddressOffset + 1]) << 8 | header[kAddressOffset + 2];
}

FileStatus EndStatus(const ByteSource& file) {
    return file.Failed() ? FileStatus::ReadError : FileStatus::Read;
}

} // namespace

FileStatus ReadExclusiveFile(LibraryList& library, LibraryState& state, DisplayList* display,
                             ByteSource& file) {
    state.loadedKinds = 0;
    std::uint8_t header[kHeaderSize];
    std::uint8_t body[kMaxBody];
    std::size_t have = 0; // header bytes carried over from a message that ended inside it
    for (;;) {
        have += file.Read(header + have, kHeaderSize - have);
        if (have < kHeaderSize) {
            return EndStatus(file);
        }
        if (header[0] != kStart) {
            return FileStatus::NotThisFormat;
        }
        // A message may end inside the header. With the F7 at index 5, the two bytes after it
        // already belong to the next message: they move to the front, and the next read asks for
        // six more.
        std::uint8_t* end = std::find(header + 1, header + kHeaderSize, kEnd);
        if (end != header + kHeaderSize) {
            have = static_cast<std::size_t>(header + kHeaderSize - (end + 1));
            std::memmove(header, end + 1, have);
            continue;
        }
        have = 0;
        std::size_t kept = 0;
        if (!IsD10DataSet(header)) {
            file.ReadUntil(kEnd, nullptr, 0, kept);
            continue;
        }
        if (!file.ReadUntil(kEnd, body, kMaxBody, kept)) {
            return EndStatus(file);
        }
        // Without even a checksum byte, kept - 1 would wrap round to a huge length.
        if (kept == 0) {
            continue;
        }
        // The last kept byte stands for the checksum, which is not verified.
        std::int16_t kind = ClassifyDataSet(library, state.prompter, display, HeaderAddress(header),
                                            kept - 1, body);
        // Out of memory comes back as -1, which would set every bit if merged.
        if (kind > 0) {
            state.loadedKinds |= static_cast<std::uint16_t>(kind);
        }
    }
}

} // namespace varnock
