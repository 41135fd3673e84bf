/*
 * Builds the RQ1 and DT1 messages and tests incoming ones against them. MatchReply settles sender,
 * command and address, IsWholeDataSet settles length, end byte and checksum, and a complete reply
 * has to pass both.
 */
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

// Brings the sum up to a multiple of 128: bytes 04 00 00 32 add up to 0x36, so the checksum is
// 0x4A. Larger sums wrap as unsigned, which leaves the low 7 bits right.
constexpr std::uint8_t Checksum(unsigned sum) {
    return static_cast<std::uint8_t>((0x80 - sum) & 0x7F);
}

} // namespace

int EncodeMessage(std::uint8_t deviceId, std::uint8_t* out, const std::uint8_t* data, int length,
                  std::uint8_t command, SynthAddress address) {
    using namespace SysExMessage;
    if (length < 0) {
        length = 0;
    }
    int n = 0;
    out[n++] = kStart;
    out[n++] = kRolandId;
    out[n++] = deviceId;
    out[n++] = ModelId;
    out[n++] = command;

    const SynthAddress a = CarryStep(address);
    const std::uint8_t addressBytes[3] = {AddressHi(a), AddressMid(a), AddressLo(a)};
    unsigned sum = 0;
    for (std::uint8_t b : addressBytes) {
        out[n++] = b;
        sum += b;
    }

    if (command == kRQ1) {
        // The size travels as 7-bit bytes and counts in the checksum like data would; data is not
        // read and may be null.
        const unsigned size = CarryStep(static_cast<unsigned>(length) & 0xFFFF);
        const std::uint8_t sizeBytes[3] = {0, static_cast<std::uint8_t>((size >> 8) & 0x7F),
                                           static_cast<std::uint8_t>(size & 0x7F)};
        for (std::uint8_t b : sizeBytes) {
            out[n++] = b;
            sum += b;
        }
    } else {
        // Data goes out unmasked, so the caller must supply bytes below 0x80.
        for (int i = 0; i < length; ++i) {
            out[n++] = data[i];
            sum += data[i];
        }
    }
    out[n++] = Checksum(sum);
    out[n++] = kEnd;
    return n;
}

std::uint8_t MatchReply(std::uint8_t deviceId, const std::uint8_t* message, std::size_t length,
                        SynthAddress address) {
    using namespace SysExMessage;
    if (length <= static_cast<std::size_t>(kCommandOffset)) {
        return 0;
    }
    if (message[0] != kStart || message[kManufacturerOffset] != kRolandId ||
        message[kDeviceOffset] != deviceId || message[kModelOffset] != ModelId) {
        return 0;
    }
    const std::uint8_t command = message[kCommandOffset];
    // Other commands are returned before the address is looked at, so the caller can tell them
    // from a foreign message.
    if (command != kDT1) {
        return command;
    }
    if (length < static_cast<std::size_t>(kBodyOffset)) {
        return 0;
    }
    // The address is compared as given, without CarryStep, so it must already be normalised to
    // match.
    const bool sameAddress = message[kAddressOffset] == ((address >> 16) & 0xFF) &&
                             message[kAddressOffset + 1] == ((address >> 8) & 0xFF) &&
                             message[kAddressOffset + 2] == (address & 0xFF);
    return sameAddress ? kDT1 : 0;
}

bool ChecksumMatches(const std::uint8_t* message, std::size_t length) {
    using namespace SysExMessage;
    if (length < static_cast<std::size_t>(kAddressOffset) + 2) {
        return false;
    }
    unsigned sum = 0;
    // Stops before the final F7 but includes the checksum byte. The length check above keeps
    // length - 1 from wrapping.
    for (std::size_t i = kAddressOffset; i < length - 1; ++i) {
        sum += message[i];
    }
    return sum % 128 == 0;
}

bool IsWholeDataSet(const std::uint8_t* message, std::size_t length, int size) {
    using namespace SysExMessage;
    // The order matters: a negative size is rejected before the cast, and the length match
    // guarantees at least 10 bytes before the last one is read.
    return size >= 0 && length == static_cast<std::size_t>(size) + kDataOverhead &&
           message[length - 1] == kEnd && ChecksumMatches(message, length);
}

} // namespace varnock
