/*
 * Builds System Exclusive messages for tests, either byte by byte from Header, the data and
 * Closed, or through EncodeMessage, so that one can be held against the other. Pattern supplies
 * data to put in them.
 */
#include "tests/support/DataSets.h"

#include "core/midi/SysExMessage.h"

namespace varnock::testsupport {

namespace {

// The checksum over the bytes from the address on, then F7.
Bytes Closed(Bytes m) {
    unsigned sum = 0;
    // The first five bytes, F0 to the command, stay out of the sum.
    for (std::size_t i = 5; i < m.size(); ++i) {
        sum += m[i];
    }
    // A sum of 200 leaves 72 and gives 56; a sum of 256 leaves 0, and the outer remainder turns
    // 128 into 0.
    m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

Bytes Header(std::uint8_t device, std::uint8_t command, SynthAddress address) {
    return {0xF0,
            0x41,
            device,
            0x16,
            command,
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address)};
}

} // namespace

Bytes HandDataSet(SynthAddress address, const Bytes& data, std::uint8_t device) {
    Bytes m = Header(device, 0x12, address);
    m.insert(m.end(), data.begin(), data.end());
    return Closed(std::move(m));
}

Bytes EncodedDataSet(SynthAddress address, const Bytes& data, std::uint8_t device) {
    Bytes out(data.size() + SysExMessage::kDataOverhead);
    EncodeMessage(device, out.data(), data.data(), static_cast<int>(data.size()),
                  SysExMessage::kDT1, address);
    return out;
}

Bytes HandRequest(SynthAddress address, int size, std::uint8_t device) {
    Bytes m = Header(device, 0x11, address);
    // The size goes in seven bits a byte: 300 becomes 00 02 2C.
    m.insert(m.end(),
             {0x00, static_cast<std::uint8_t>(size >> 7), static_cast<std::uint8_t>(size & 0x7F)});
    return Closed(std::move(m));
}

Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The mask keeps each byte a valid data byte; seed 0 starts 1, 8, 15 and seed 1 starts 14,
        // 21, 28.
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + 1) & 0x7F);
    }
    return bytes;
}

} // namespace varnock::testsupport
