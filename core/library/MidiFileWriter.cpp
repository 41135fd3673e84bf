/*
 * Builds a format-0 MIDI file front to back in a ByteSink. Begin writes the header and opens the
 * single track with a zero length, WriteBlock appends one event per message, and Finish adds the
 * credit text and closes the track. FinishTrack goes back to fill in the length at the position
 * Begin remembered, so Begin has to come first and Finish last.
 */
#include "core/library/MidiFileWriter.h"

#include <array>
#include <vector>

#include "core/library/ByteSink.h"
#include "core/library/MidiFileReader.h"

namespace varnock {
namespace {

using namespace MidiFile;

constexpr std::uint8_t kDeltaZero = 0x00;
constexpr std::uint32_t kMaxVarLen = 0x0FFFFFFF;
constexpr std::array<std::uint8_t, 4> kEndOfTrack{kDeltaZero, kMeta, kMetaEndOfTrack, 0x00};

// Fills from the last byte backwards: 120 in two bytes becomes 00 78. Bits that do not fit in
// count bytes are dropped.
void PutBigEndian(std::uint8_t* out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

bool WriteTag(ByteSink& file, const char* tag) {
    return file.Write(reinterpret_cast<const std::uint8_t*>(tag), kTagSize);
}

// value below 2^28, 7 bits a byte, most significant group first.
bool AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    if (value > kMaxVarLen) {
        return false;
    }
    std::uint8_t bytes[4];
    int n = 4;
    // The last group goes in without the continuation bit, and the groups before it carry 0x80.
    // For 200 that is 48 first, then 81 in front of it, giving 81 48. Zero still yields one byte.
    bytes[--n] = static_cast<std::uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0) {
        bytes[--n] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
    }
    out.insert(out.end(), bytes + n, bytes + 4);
    return true;
}

} // namespace

bool WriteVarLen(ByteSink& file, std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    return AppendVarLen(bytes, value) && file.Write(bytes.data(), bytes.size());
}

bool WriteMetaText(ByteSink& file, std::string_view text, std::uint8_t type) {
    const std::uint8_t head[3] = {kDeltaZero, kMeta, type};
    return file.Write(head, sizeof head) &&
           WriteVarLen(file, static_cast<std::uint32_t>(text.size())) &&
           file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool MidiFileWriter::Begin(std::string_view comment) {
    std::uint8_t header[kHeaderChunkSize - kTagSize];
    PutBigEndian(header, kHeaderLength, 4);
    PutBigEndian(header + 4, kFormat, 2);
    PutBigEndian(header + 6, 1, 2);
    PutBigEndian(header + 8, kDivision, 2);
    const std::uint8_t zeroLength[4] = {};
    if (!WriteTag(sink_, kHeaderTag) || !sink_.Write(header, sizeof header) ||
        !WriteTag(sink_, kTrackTag)) {
        return false;
    }
    // Position of the length field itself, which FinishTrack overwrites once the track is
    // complete.
    trackLengthAt_ = sink_.Position();
    if (!sink_.Write(zeroLength, sizeof zeroLength)) {
        return false;
    }
    return comment.empty() || WriteMetaText(sink_, comment, kMetaTrackName);
}

// The event goes out in one write, so a block is in the file whole or not at all.
int MidiFileWriter::WriteBlock(const std::uint8_t* message, int length) {
    // The message's first byte serves as the event's status byte, so the length covers only what
    // follows it: a 10-byte message starting with F0 goes out as 00 F0 09 and nine bytes. length
    // must be at least 1.
    event_.assign({kDeltaZero, message[0]});
    if (!AppendVarLen(event_, static_cast<std::uint32_t>(length - 1))) {
        return kBlockWriteFailed;
    }
    event_.insert(event_.end(), message + 1, message + length);
    return sink_.Write(event_.data(), event_.size()) ? kBlockWritten : kBlockWriteFailed;
}

bool MidiFileWriter::Finish() {
    return WriteMetaText(sink_, kCreditText, kMetaText) && FinishTrack();
}

bool MidiFileWriter::FinishTrack() {
    if (!sink_.Write(kEndOfTrack.data(), kEndOfTrack.size())) {
        return false;
    }
    std::uint8_t length[4];
    // Counts from behind the four-byte length field through the end-of-track event, which
    // therefore has to be written before this.
    PutBigEndian(length, static_cast<std::uint32_t>(sink_.Position() - trackLengthAt_ - 4), 4);
    return sink_.WriteAt(trackLengthAt_, length, sizeof length);
}

} // namespace varnock
