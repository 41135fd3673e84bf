#include "core/instrument/StateFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/instrument/ExclusiveFrame.h"
#include "core/instrument/VirtualD10.h"
#include "core/midi/MidiStatus.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

std::vector<std::uint8_t> EncodeState(const VirtualD10& instrument) {
    std::vector<std::uint8_t> out;
    std::uint8_t message[VirtualD10::kMaxDataPerMessage + SysExMessage::kDataOverhead];
    for (const AreaLayout& layout : kInstrumentAreas) {
        if (layout.readOnly || !instrument.Memory().Has(layout.area)) {
            continue;
        }
        const auto bytes = instrument.Memory().Bytes(layout.area);
        for (std::size_t done = 0; done < bytes.size(); done += VirtualD10::kMaxDataPerMessage) {
            const int count = static_cast<int>(
                std::min<std::size_t>(VirtualD10::kMaxDataPerMessage, bytes.size() - done));
            const int length = EncodeMessage(
                instrument.DeviceId(), message, bytes.data() + done, count, SysExMessage::kDT1,
                OffsetAddress(layout.start, static_cast<std::uint32_t>(done)));
            out.insert(out.end(), message, message + length);
        }
    }
    return out;
}

FileStatus DecodeState(VirtualD10& instrument, std::span<const std::uint8_t> bytes) {
    bool found = false;
    auto at = std::find(bytes.begin(), bytes.end(), SysExMessage::kStart);
    while (at != bytes.end()) {
        // A message ends at the next status byte; one that is not 0xF7 cut it short.
        const auto end = std::find_if(at + 1, bytes.end(), IsStatusByte);
        if (end == bytes.end()) {
            return FileStatus::ReadError;
        }
        if (*end != SysExMessage::kEnd) {
            at = std::find(end, bytes.end(), SysExMessage::kStart);
            continue;
        }
        const auto frame = ExclusiveFrame::Parse(std::span(at, end + 1));
        if (frame && frame->command == SysExMessage::kDT1 &&
            instrument.Memory().Write(frame->address, frame->body) > 0) {
            found = true;
        }
        at = std::find(end + 1, bytes.end(), SysExMessage::kStart);
    }
    return found ? FileStatus::Read : FileStatus::NotThisFormat;
}

bool SaveStateFile(const VirtualD10& instrument, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodeState(instrument);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) {
        return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

FileStatus LoadStateFile(VirtualD10& instrument, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return FileStatus::ReadError;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    if (file.bad()) {
        return FileStatus::ReadError;
    }
    return DecodeState(instrument, bytes);
}

} // namespace varnock
