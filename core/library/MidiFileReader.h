#pragma once

#include <cstdint>

#include "core/library/FileStatus.h"

namespace varnock {

class ByteSource;
class DisplayList;
class LibraryList;
struct LibraryState;

// What the reader and the writer of Standard MIDI Files share.
namespace MidiFile {
constexpr char kHeaderTag[] = "MThd";
constexpr char kTrackTag[] = "MTrk";
constexpr int kTagSize = 4;
constexpr std::uint32_t kHeaderLength = 6;
constexpr std::uint16_t kFormat = 0;
constexpr std::uint16_t kDivision = 120;
constexpr int kHeaderChunkSize = 14;
constexpr int kTrackLengthOffset = kHeaderChunkSize + kTagSize;

constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kEscape = 0xF7;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaTrackName = 0x03;
constexpr std::uint8_t kMetaLastText = 0x0F;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

// An exclusive event shorter than this has no room for the seven header
// bytes, a checksum and F7.
constexpr std::uint32_t kMinDataSetEvent = 9;
constexpr int kEventHeaderSize = 7; // 41 dev 16 12 hi mid lo
constexpr std::uint32_t kMaxDataLength = 0xFFFF;
} // namespace MidiFile

// Walks the tracks from the start of the file, whatever its position:
// classifies every D-10 data set into library and shows each text event as a quoted line.
FileStatus ReadMidiFile(LibraryList& library, LibraryState& state, DisplayList* display,
                        ByteSource& file);

// One track chunk from the current position: Read at its end-of-track event,
// ReadError when the data ends first.
FileStatus ReadMidiTrack(LibraryList& library, LibraryState& state, DisplayList* display,
                         ByteSource& file);

// A variable-length number; ends early at the end of the data.
std::uint32_t ReadVarLen(ByteSource& file);

} // namespace varnock
