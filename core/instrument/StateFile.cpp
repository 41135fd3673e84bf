/*
 * Turns the instrument's memory into a run of exclusive messages and back. Loading goes through a
 * bounded read into a buffer, a copy of the current memory, and then DecodeState, which writes
 * each data set as it meets it; the copy is what lets LoadStateFile undo a file that fails part of
 * the way. Called directly, DecodeState has no such undo. Saving encodes the writable areas and
 * hands the bytes to ReplaceFile.
 */
#include "core/instrument/StateFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/instrument/ExclusiveFrame.h"
#include "core/instrument/ReplaceFile.h"
#include "core/instrument/VirtualD10.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

constexpr const char* kLinkText = "a symbolic link";
constexpr const char* kNotRegularText = "not a regular file";
constexpr const char* kTooLargeText = "larger than any D-10 memory";
constexpr const char* kNoDataText = "no D-10 data in it";
constexpr const char* kCutShortText = "it ends inside a message";

// Up to one byte past the cap, in case the file grows while it is read;
// false on a read error.
bool ReadCapped(int fd, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kChunk = 64 * 1024;
    while (bytes.size() <= kMaxStateFileSize) {
        const std::size_t got = bytes.size();
        bytes.resize(got + kChunk);
        const ssize_t n = ::read(fd, bytes.data() + got, kChunk);
        // Cuts the buffer back to what arrived; a failed read counts as 0 bytes, so an interrupted
        // one is simply repeated with nothing added.
        bytes.resize(got + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n == 0) {
            return true;
        }
    }
    return true;
}

// The whole file, or ReadError with the reason. Opened without following a
// link and without blocking, so a FIFO or a device put there cannot stall
// the start.
FileStatus ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                           std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link.
        why = errno == ELOOP ? kLinkText : std::strerror(errno);
        return FileStatus::ReadError;
    }
    struct stat info {};
    // Checked on the open descriptor, so the answer is about the file that will be read even if
    // the path changes meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = kNotRegularText;
    } else if (!ReadCapped(fd, bytes)) {
        why = std::strerror(errno);
    } else if (bytes.size() > kMaxStateFileSize) {
        why = kTooLargeText;
    }
    ::close(fd);
    // An empty why stands for success, so the caller must pass it in empty.
    return why.empty() ? FileStatus::Read : FileStatus::ReadError;
}

} // namespace

std::vector<std::uint8_t> EncodeState(const VirtualD10& instrument) {
    MidiLink link;
    link.deviceId = instrument.DeviceId();
    std::vector<std::uint8_t> out;
    std::uint8_t message[VirtualD10::kMaxDataPerMessage + SysExMessage::kDataOverhead];
    for (const AreaLayout& layout : kInstrumentAreas) {
        // Preset tones are skipped because Write would refuse them when the file is loaded.
        if (layout.readOnly || !instrument.Memory().Has(layout.area)) {
            continue;
        }
        const auto bytes = instrument.Memory().Bytes(layout.area);
        // An area of 600 bytes would go out as messages of 256, 256 and 88 bytes.
        for (std::size_t done = 0; done < bytes.size(); done += VirtualD10::kMaxDataPerMessage) {
            const int count = static_cast<int>(
                std::min<std::size_t>(VirtualD10::kMaxDataPerMessage, bytes.size() - done));
            const int length =
                EncodeMessage(link, message, bytes.data() + done, count, SysExMessage::kDT1,
                              OffsetAddress(layout.start, static_cast<std::uint32_t>(done)));
            out.insert(out.end(), message, message + length);
        }
    }
    return out;
}

FileStatus DecodeState(VirtualD10& instrument, std::span<const std::uint8_t> bytes) {
    const auto isStatus = [](std::uint8_t b) { return (b & 0x80) != 0; };
    bool found = false;
    auto at = std::find(bytes.begin(), bytes.end(), SysExMessage::kStart);
    while (at != bytes.end()) {
        // A message ends at the next status byte; one that is not 0xF7 cut it short.
        const auto end = std::find_if(at + 1, bytes.end(), isStatus);
        if (end == bytes.end()) {
            return FileStatus::ReadError;
        }
        if (*end != SysExMessage::kEnd) {
            // The search begins at the interrupting byte itself, because that byte may be the
            // start of the next message.
            at = std::find(end, bytes.end(), SysExMessage::kStart);
            continue;
        }
        const auto frame = ExclusiveFrame::Parse(std::span(at, end + 1));
        // Write returns 0 for a preset or unmapped address, so a file holding just such data sets
        // counts as having no data.
        if (frame && frame->command == SysExMessage::kDT1 &&
            instrument.Memory().Write(frame->address, frame->body) > 0) {
            found = true;
        }
        at = std::find(end + 1, bytes.end(), SysExMessage::kStart);
    }
    return found ? FileStatus::Read : FileStatus::NotThisFormat;
}

bool SaveStateFile(const VirtualD10& instrument, const std::string& path) {
    return ReplaceFile(path, EncodeState(instrument)) == 0;
}

FileStatus LoadStateFile(VirtualD10& instrument, const std::string& path, std::string* why) {
    std::string reason;
    std::vector<std::uint8_t> bytes;
    FileStatus status = ReadRegularFile(path, bytes, reason);
    if (status == FileStatus::Read) {
        const InstrumentMemory before = instrument.Memory();
        status = DecodeState(instrument, bytes);
        if (status != FileStatus::Read) {
            instrument.Memory() = before;
            reason = status == FileStatus::NotThisFormat ? kNoDataText : kCutShortText;
        }
    }
    if (why) {
        *why = reason;
    }
    return status;
}

} // namespace varnock
