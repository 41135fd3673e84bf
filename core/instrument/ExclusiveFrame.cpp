/*
 * Checks a raw exclusive message and splits it into device, command, address and body. Parse tests
 * the length before it reads fixed positions, and builds a frame only once framing, checksum and
 * command fit.
 */
#include "core/instrument/ExclusiveFrame.h"

#include <algorithm>

#include "core/midi/MidiStatus.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

constexpr std::size_t kMinDataSetLength = SysExMessage::kDataOverhead + 1;
constexpr std::size_t kTrailerLength = 2; // checksum, 0xF7

} // namespace

std::optional<ExclusiveFrame> ExclusiveFrame::Parse(std::span<const std::uint8_t> message) {
    using namespace SysExMessage;
    // The length test comes first, since front and back may not be called on an empty span.
    if (message.size() < kMinDataSetLength || message.front() != kStart || message.back() != kEnd ||
        message[kManufacturerOffset] != kRolandId || message[kModelOffset] != ModelId) {
        return std::nullopt;
    }
    // The first and last byte are status bytes themselves, so only those between them are tested.
    const auto inner = message.subspan(1, message.size() - 2);
    if (std::any_of(inner.begin(), inner.end(), IsStatusByte)) {
        return std::nullopt;
    }
    if (!ChecksumMatches(message.data(), message.size())) {
        return std::nullopt;
    }

    const std::uint8_t command = message[kCommandOffset];
    if ((command == kRQ1 && message.size() != static_cast<std::size_t>(kRequestLength)) ||
        (command != kRQ1 && command != kDT1)) {
        return std::nullopt;
    }
    const SynthAddress address = static_cast<SynthAddress>(message[kAddressOffset]) << 16 |
                                 static_cast<SynthAddress>(message[kAddressOffset + 1]) << 8 |
                                 message[kAddressOffset + 2];
    // The body is a view into message, so the frame must not outlive the caller's bytes.
    return ExclusiveFrame{
        message[kDeviceOffset], command, address,
        message.subspan(kBodyOffset, message.size() - kBodyOffset - kTrailerLength)};
}

int ExclusiveFrame::RequestedSize() const {
    // The size is three base-128 digits, highest first: 0, 1, 118 gives 128 + 118 = 246.
    return body.size() < 3 ? 0 : body[0] * 16384 + body[1] * 128 + body[2];
}

} // namespace varnock
