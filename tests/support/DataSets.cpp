#include "tests/support/DataSets.h"

#include "core/midi/SysExMessage.h"

namespace varnock::testsupport {

std::vector<std::uint8_t> HandDataSet(SynthAddress address, const std::vector<std::uint8_t>& data,
                                      std::uint8_t device) {
    std::vector<std::uint8_t> m{0xF0,
                                0x41,
                                device,
                                0x16,
                                0x12,
                                static_cast<std::uint8_t>(address >> 16),
                                static_cast<std::uint8_t>(address >> 8),
                                static_cast<std::uint8_t>(address)};
    unsigned sum = m[5] + m[6] + m[7];
    for (std::uint8_t b : data) {
        m.push_back(b);
        sum += b;
    }
    m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

std::vector<std::uint8_t>
EncodedDataSet(SynthAddress address, const std::vector<std::uint8_t>& data, std::uint8_t device) {
    std::vector<std::uint8_t> out(data.size() + SysExMessage::kDataOverhead);
    EncodeMessage(device, out.data(), data.data(), static_cast<int>(data.size()),
                  SysExMessage::kDT1, address);
    return out;
}

} // namespace varnock::testsupport
