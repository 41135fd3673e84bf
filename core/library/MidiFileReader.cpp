/*
 * Pulls D-10 data sets, and text events for the display, out of a standard MIDI file. ReadMidiFile
 * checks the file header and runs a TrackReader over each track in turn. The reader steps from
 * event to event, sends matching exclusive events to ClassifyDataSet and must pass over everything
 * else by its exact size, because one byte too many or too few would misread all that follows.
 * Tracks share the library, the kinds in state and one body buffer.
 */
#include "core/library/MidiFileReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/library/ByteSource.h"
#include "core/library/ClassifyDataSet.h"
#include "core/library/DisplayList.h"
#include "core/library/LibraryState.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

using namespace MidiFile;

// Lies outside the byte range, so it cannot be mistaken for a status.
constexpr int kNoRunningStatus = -1;

// Holds at most four bytes. The bytes 01 02 give 1 << 8 | 2 = 258.
std::uint32_t BigEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// Data bytes that follow a status byte in a track.
int DataBytes(int status) {
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        break;
    }
    // The system messages differ one by one, so the high four bits do not settle their size.
    if (status == 0xF2) {
        return 2;
    }
    return status == 0xF3 ? 1 : 0;
}

// Reads one track chunk. A new reader is made for each track, so a running status does not carry
// over from the track before.
class TrackReader {
  public:
    TrackReader(LibraryList& library, LibraryState& state, DisplayList* display, ByteSource& file,
                std::vector<std::uint8_t>& buffer)
        : library_(library), state_(state), display_(display), file_(file), buffer_(buffer) {}

    FileStatus Read() {
        std::uint8_t length[4];
        file_.Skip(kTagSize);
        if (file_.Read(length, 4) != 4) {
            return FileStatus::ReadError;
        }
        // An empty track has no end-of-track event to look for; the next chunk starts right here.
        if (BigEndian(length, 4) == 0) {
            return FileStatus::Read;
        }
        // Beyond the test for zero, the chunk length plays no part: the end-of-track event ends
        // the loop, and running out of bytes before it is a read error.
        for (;;) {
            ReadVarLen(file_); // delta times do not matter to a library
            int status = file_.ReadByte();
            if (status < 0) {
                return FileStatus::ReadError;
            }
            if (status == kSysEx) {
                ReadExclusive();
            } else if (status == kEscape) {
                file_.Skip(ReadVarLen(file_));
            } else if (status == kMeta) {
                if (ReadMeta()) {
                    return file_.Failed() ? FileStatus::ReadError : FileStatus::Read;
                }
            } else {
                PassOverChannelEvent(status);
            }
        }
    }

  private:
    void ReadExclusive() {
        const std::uint32_t length = ReadVarLen(file_);
        // This test comes first because the unsigned subtractions below would wrap round for a
        // shorter event.
        if (length < kMinDataSetEvent) {
            file_.Skip(length);
            return;
        }
        std::uint8_t header[kEventHeaderSize];
        std::size_t got = file_.Read(header, kEventHeaderSize);
        // The last test bounds the data length before the buffer grows, so a false length in the
        // file cannot claim a large block of memory.
        if (got < kEventHeaderSize || !IsD10DataSet(header) ||
            length - kMinDataSetEvent > kMaxDataLength) {
            file_.Skip(length - kEventHeaderSize);
            return;
        }
        // The data, then the checksum; the F7 comes after.
        const std::uint32_t body = length - kEventHeaderSize - 1;
        // The buffer only grows, so later events and tracks reuse it.
        if (buffer_.size() < body) {
            buffer_.resize(body);
        }
        if (file_.Read(buffer_.data(), body) == body) {
            const SynthAddress address = static_cast<SynthAddress>(header[4]) << 16 |
                                         static_cast<SynthAddress>(header[5]) << 8 | header[6];
            // body still includes the checksum, hence the - 1: an event with 256 data bytes has a
            // body of 257.
            std::int16_t kind = ClassifyDataSet(library_, state_.prompter, display_, address,
                                                body - 1, buffer_.data());
            state_.loadedKinds |= static_cast<std::uint16_t>(kind);
        }
        file_.Skip(1);
    }

    static bool IsD10DataSet(const std::uint8_t* header) {
        return header[0] == SysExMessage::kRolandId && header[2] == ModelId &&
               header[3] == SysExMessage::kDT1;
    }

    // True at the end-of-track event.
    bool ReadMeta() {
        const int type = file_.ReadByte();
        const std::uint32_t length = ReadVarLen(file_);
        // type is negative when the source ran out. Without a display, text takes the skipping
        // path below.
        if (type >= 0 && type <= kMetaLastText && display_ != nullptr) {
            ShowText(length);
            return false;
        }
        file_.Skip(length);
        return type == kMetaEndOfTrack;
    }

    void ShowText(std::uint32_t length) {
        try {
            std::string line = "\"";
            char chunk[4096];
            // Reading in pieces keeps memory in step with the bytes really there, whatever length
            // the event claims: 5000 bytes come as 4096 and then 904.
            while (length > 0) {
                std::size_t got = file_.Read(reinterpret_cast<std::uint8_t*>(chunk),
                                             std::min<std::size_t>(length, sizeof chunk));
                if (got == 0) {
                    break;
                }
                line.append(chunk, got);
                length -= static_cast<std::uint32_t>(got);
            }
            line += '"';
            display_->AddLine(line);
        } catch (const std::bad_alloc&) {
            file_.Skip(length);
        }
    }

    void PassOverChannelEvent(int status) {
        int dataBytes = 0;
        // A byte below 0x80 is data, sent under the last channel status. After 0x90, which takes
        // two data bytes, one is left to skip; after 0xC0, none.
        if (status < 0x80) {
            if (runningStatus_ == kNoRunningStatus) {
                return; // a stray data byte goes by itself
            }
            dataBytes = DataBytes(runningStatus_) - 1; // this byte was the first
        } else {
            // System messages are not remembered. This keeps the stored status to channel
            // messages, which have at least one data byte, so the - 1 above cannot go negative.
            if (status < 0xF0) {
                runningStatus_ = status;
            }
            dataBytes = DataBytes(status);
        }
        file_.Skip(static_cast<std::uint64_t>(dataBytes));
    }

    LibraryList& library_;
    LibraryState& state_;
    DisplayList* display_;
    ByteSource& file_;
    std::vector<std::uint8_t>& buffer_;
    int runningStatus_ = kNoRunningStatus;
};

} // namespace

// Each byte adds seven bits, highest first, and a set top bit means another follows: 81 48 gives 1
// << 7 | 72 = 200. If the source runs out, the value so far is returned, and the caller notices at
// its next read.
std::uint32_t ReadVarLen(ByteSource& file) {
    std::uint32_t value = 0;
    int byte = 0;
    do {
        byte = file.ReadByte();
        if (byte < 0) {
            break;
        }
        value = value << 7 | static_cast<std::uint32_t>(byte & 0x7F);
    } while (byte & 0x80);
    return value;
}

// Expects the source at the start of a track chunk. Unlike ReadMidiFile it does not clear
// state.loadedKinds, so the kinds add to those already there.
FileStatus ReadMidiTrack(LibraryList& library, LibraryState& state, DisplayList* display,
                         ByteSource& file) {
    std::vector<std::uint8_t> buffer;
    return TrackReader(library, state, display, file, buffer).Read();
}

FileStatus ReadMidiFile(LibraryList& library, LibraryState& state, DisplayList* display,
                        ByteSource& file) {
    state.loadedKinds = 0;
    if (!file.Rewind() || file.Failed()) {
        return FileStatus::ReadError;
    }
    std::uint8_t tag[kTagSize];
    if (file.Read(tag, kTagSize) != kTagSize || std::memcmp(tag, kHeaderTag, kTagSize) != 0) {
        return file.Failed() ? FileStatus::ReadError : FileStatus::NotThisFormat;
    }
    file.Skip(6); // header length and format
    std::uint8_t count[2];
    if (file.Read(count, 2) != 2) {
        return FileStatus::ReadError;
    }
    file.Skip(2); // division
    std::vector<std::uint8_t> buffer;
    const std::uint32_t tracks = BigEndian(count, 2);
    for (std::uint32_t t = 0; t < tracks; ++t) {
        // A broken track ends the whole read, but data sets already appended stay in the library.
        if (TrackReader(library, state, display, file, buffer).Read() == FileStatus::ReadError) {
            return FileStatus::ReadError;
        }
    }
    return file.Failed() ? FileStatus::ReadError : FileStatus::Read;
}

} // namespace varnock
