/*
 * Writes a library's entries as exclusive messages through the writer of the chosen file type.
 * Each entry is checked first: one that does not fit is noted in skipped and the loop goes on,
 * while a failed write clears ok and ends it.
 */
#include "core/library/WriteLibrary.h"

#include <algorithm>

#include "core/library/ByteSink.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/midi/MidiStatus.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

// Three 7-bit bytes, as a message carries them.
constexpr SynthAddress kSevenBitAddress = 0x7F7F7F;

// The first reason that applies is the one reported, so an entry with both a bad address and bad
// data gives AddressAbove7F.
std::optional<LeftOutReason> WhyNotWritable(const LibraryEntry& entry, LibraryFileType type) {
    // Catches bit 7 of each address byte and everything above the third byte: 0x048000 leaves
    // 0x008000, so it is refused.
    if ((entry.address & ~kSevenBitAddress) != 0) {
        return LeftOutReason::AddressAbove7F;
    }
    if (entry.length > FormatOf(type).maxDataLength) {
        return LeftOutReason::TooLong;
    }
    if (!std::all_of(entry.data.get(), entry.data.get() + entry.length,
                     [](std::uint8_t b) { return !IsStatusByte(b); })) {
        return LeftOutReason::DataAbove7F;
    }
    return std::nullopt;
}

} // namespace

WriteLibraryResult WriteLibrary(const LibraryList& library, std::uint8_t deviceId,
                                LibraryFileType type, std::string_view comment, ByteSink& sink) {
    WriteLibraryResult result;
    auto writer = MakeLibraryWriter(type, sink);
    std::vector<std::uint8_t> message;
    result.ok = writer->Begin(comment);
    for (auto entry = library.begin(); result.ok && entry != library.end(); ++entry) {
        if (const auto reason = WhyNotWritable(*entry, type)) {
            result.skipped.push_back({entry->address, entry->length, *reason});
            continue;
        }
        message.resize(entry->length + static_cast<std::size_t>(SysExMessage::kDataOverhead));
        const int length = EncodeMessage(deviceId, message.data(), entry->data.get(), entry->length,
                                         SysExMessage::kDT1, entry->address);
        result.ok = writer->WriteBlock(message.data(), length) == kBlockWritten;
        result.written += result.ok;
    }
    // Finish is called only when Begin and every block succeeded.
    result.ok = result.ok && writer->Finish();
    return result;
}

} // namespace varnock
