/*
 * Tells from a file's first bytes whether it is a raw run of exclusive messages or a Standard MIDI
 * File, rewinds it and hands its messages to the visitor one at a time. Raw files go byte by byte
 * through ExclusiveSplitter; MIDI files go chunk by chunk, with a new TrackWalker for each track
 * chunk. Both build messages in a buffer they reuse, so a visitor must copy whatever it needs
 * after its call returns. Messages visited before a read error have already been delivered when
 * ReadError comes back.
 */
#include "core/monitor/FileMessages.h"

#include <array>
#include <vector>

#include "core/library/ByteSource.h"
#include "core/library/MidiFileReader.h"
#include "core/midi/MidiStreamParser.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kChunkLengthSize = 4;
constexpr std::uint8_t kNoStatus = 0;

// Splits the bytes of an exclusive-message file at F0 and after F7; what
// lies between two messages goes out as one run of its own.
class ExclusiveSplitter {
  public:
    explicit ExclusiveSplitter(const MessageVisitor& visit) : visit_(visit) {}

    // An F0 closes whatever is pending, so F0 41 F0 42 F7 gives F0 41 and then F0 42 F7.
    void Byte(std::uint8_t b) {
        if (b == SysExMessage::kStart) {
            Flush();
            inExclusive_ = true;
        }
        pending_.push_back(b);
        // An F7 with no open F0 stays in the stray run: F0 01 F7 F7 02 gives F0 01 F7 and then F7
        // 02.
        if (b == SysExMessage::kEnd && inExclusive_) {
            Flush();
        }
    }

    void Flush() {
        if (!pending_.empty()) {
            visit_(pending_);
        }
        pending_.clear();
        inExclusive_ = false;
    }

  private:
    const MessageVisitor& visit_;
    Bytes pending_;
    bool inExclusive_ = false;
};

FileStatus ReadExclusiveStream(ByteSource& file, const MessageVisitor& visit) {
    ExclusiveSplitter splitter(visit);
    for (int b = file.ReadByte(); b >= 0; b = file.ReadByte()) {
        splitter.Byte(static_cast<std::uint8_t>(b));
    }
    // The file may end without an F7; what is still pending goes out here.
    splitter.Flush();
    return file.Failed() ? FileStatus::ReadError : FileStatus::Read;
}

bool ReadBigEndian(ByteSource& file, std::uint32_t& value) {
    std::array<std::uint8_t, kChunkLengthSize> bytes{};
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        return false;
    }
    // The high byte comes first: 00 00 01 02 gives 258.
    value = 0;
    for (std::uint8_t b : bytes) {
        value = value << 8 | b;
    }
    return true;
}

// Appends length bytes of the file to message; false when the file ends first.
bool ReadInto(ByteSource& file, Bytes& message, std::uint32_t length) {
    const std::size_t start = message.size();
    message.resize(start + length);
    return file.Read(message.data() + start, length) == length;
}

// Running status lives in the walker, so it lasts for one track chunk and does not leak into the
// next.
class TrackWalker {
  public:
    TrackWalker(ByteSource& file, const MessageVisitor& visit) : file_(file), visit_(visit) {}

    // The events up to the chunk's end, which lies at end.
    bool Walk(std::uint64_t end) {
        // The end is tested between events only. An event that runs past it is caught by the
        // position check in ReadMidiChunks.
        while (file_.Position() < end) {
            ReadVarLen(file_);
            const int status = file_.ReadByte();
            if (status < 0 || !Event(static_cast<std::uint8_t>(status))) {
                return false;
            }
        }
        return true;
    }

  private:
    bool Event(std::uint8_t status) {
        message_.clear();
        if (status == MidiFile::kMeta) {
            file_.ReadByte();
            file_.Skip(ReadVarLen(file_));
            return !file_.Failed();
        }
        if (status == MidiFile::kSysEx || status == MidiFile::kEscape) {
            // The file stores the length between F0 and the body, so F0 is put back in front: F0
            // 03 41 10 F7 gives F0 41 10 F7. An escape event is passed on as its body alone.
            if (status == MidiFile::kSysEx) {
                message_.push_back(status);
            }
            return ReadInto(file_, message_, ReadVarLen(file_)) && Visit();
        }
        if (status < 0x80) {
            if (runningStatus_ == kNoStatus) {
                return true; // a stray data byte without a status to run on
            }
            // Here the byte just read is data, not a status: after 90 3C 40, the bytes 3E 40 give
            // 90 3E 40.
            message_ = {runningStatus_, status};
        } else {
            message_ = {status};
            runningStatus_ = status < 0xF0 ? status : kNoStatus;
        }
        const int length = ShortMessageLength(message_[0]);
        // Only the missing bytes are read, since under running status the first data byte is
        // already in message_.
        if (length > static_cast<int>(message_.size())) {
            if (!ReadInto(file_, message_, static_cast<std::uint32_t>(length) - message_.size())) {
                return false;
            }
        }
        return Visit();
    }

    bool Visit() {
        visit_(message_);
        return true;
    }

    ByteSource& file_;
    const MessageVisitor& visit_;
    Bytes message_;
    std::uint8_t runningStatus_ = kNoStatus;
};

bool TagIs(const std::array<std::uint8_t, MidiFile::kTagSize>& tag, const char* expected) {
    for (int i = 0; i < MidiFile::kTagSize; ++i) {
        if (tag[static_cast<std::size_t>(i)] != static_cast<std::uint8_t>(expected[i])) {
            return false;
        }
    }
    return true;
}

FileStatus ReadMidiChunks(ByteSource& file, const MessageVisitor& visit) {
    std::array<std::uint8_t, MidiFile::kTagSize> tag{};
    while (file.Read(tag.data(), tag.size()) == tag.size()) {
        std::uint32_t length = 0;
        if (!ReadBigEndian(file, length)) {
            return FileStatus::ReadError;
        }
        const std::uint64_t end = file.Position() + length;
        // The header chunk is skipped here too, like any chunk that is not a track.
        if (!TagIs(tag, MidiFile::kTrackTag)) {
            file.Skip(length);
        } else if (!TrackWalker(file, visit).Walk(end)) {
            return FileStatus::ReadError;
        }
        if (file.Position() != end) {
            return FileStatus::ReadError;
        }
    }
    return file.Failed() ? FileStatus::ReadError : FileStatus::Read;
}

} // namespace

FileStatus ReadFileMessages(ByteSource& file, const MessageVisitor& visit) {
    const int first = file.ReadByte();
    if (first == SysExMessage::kStart) {
        file.Rewind();
        return ReadExclusiveStream(file, visit);
    }
    if (first != MidiFile::kHeaderTag[0] || !file.Rewind()) {
        return file.Failed() ? FileStatus::ReadError : FileStatus::NotThisFormat;
    }
    std::array<std::uint8_t, MidiFile::kTagSize> tag{};
    if (file.Read(tag.data(), tag.size()) != tag.size() || !TagIs(tag, MidiFile::kHeaderTag)) {
        return FileStatus::NotThisFormat;
    }
    // Goes back to the start so that the header is walked as an ordinary chunk.
    file.Rewind();
    return ReadMidiChunks(file, visit);
}

} // namespace varnock
