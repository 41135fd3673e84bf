/*
 * Checks the bytes of the instrument's exclusive messages: first what the encoder writes, then how
 * the two judging functions treat a message that came in. The literal byte lists of the first test
 * pin the encoder down on their own, and the later tests use its output as the good message to
 * vary. MatchReply only looks at who answers and for which address, while IsWholeDataSet also
 * demands the right length, checksum and end byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/midi/MidiPorts.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

// For a DT1 the length counts the bytes in data; for an RQ1 it is the size asked for and data
// stays empty, which is why the two are passed separately.
Bytes Encode(std::uint8_t deviceId, std::uint8_t command, SynthAddress address, int length,
             const Bytes& data = {}) {
    std::uint8_t out[kOutputBufferSize];
    const int n = EncodeMessage(deviceId, out, data.data(), length, command, address);
    return Bytes(out, out + n);
}

TEST(EncodeMessage, Examples) {
    // The checksum covers address and size: 0x10 + 0x32 is 66, and 128 - 66 is 62, or 0x3E.
    EXPECT_EQ(
        Encode(kDefaultDeviceId, SysExMessage::kRQ1, 0x100000, 50),
        (Bytes{0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x32, 0x3E, 0xF7}));
    // Sizes travel in 7-bit bytes: 246 is 1 * 128 + 118, so 00 01 76. The covered bytes add up to
    // 242, and 14 (0x0E) brings them to 256.
    EXPECT_EQ(
        Encode(kDefaultDeviceId, SysExMessage::kRQ1, 0x040176, 246),
        (Bytes{0xF0, 0x41, 0x10, 0x16, 0x11, 0x04, 0x01, 0x76, 0x00, 0x01, 0x76, 0x0E, 0xF7}));
    // 152 is 1 * 128 + 24, sent as 00 01 18; the first eight bytes are header and address, skipped
    // here.
    const Bytes fourPatches = Encode(kDefaultDeviceId, SysExMessage::kRQ1, 0x070000, 152);
    EXPECT_EQ(Bytes(fourPatches.begin() + 8, fourPatches.end()),
              (Bytes{0x00, 0x01, 0x18, 0x60, 0xF7}));
    EXPECT_EQ(Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x030000, 1, {0x02}),
              (Bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x03, 0x00, 0x00, 0x02, 0x7B, 0xF7}));
    // The low address byte 0x90 does not fit in 7 bits: 0x10 stays and 1 carries into the middle
    // byte, giving 03 01 10.
    const Bytes unnormalised = Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x030090, 1, {0x00});
    EXPECT_EQ(Bytes(unnormalised.begin() + 5, unnormalised.begin() + 8), (Bytes{0x03, 0x01, 0x10}));
    EXPECT_EQ(Encode(0x1F, SysExMessage::kRQ1, 0x100000, 50)[2], 0x1F);
}

TEST(EncodeMessage, ChecksumMakesTheBodyAMultipleOf128) {
    Bytes data(246);
    for (int i = 0; i < 246; ++i) {
        data[i] = static_cast<std::uint8_t>((i * 37) & 0x7F);
    }
    const Bytes m = Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x040176, 246, data);
    // Five header bytes, three address bytes, 246 of data, the checksum and F7.
    ASSERT_EQ(m.size(), 256u);
    unsigned sum = 0;
    // The sum runs from the address through the checksum, leaving out the header and the closing
    // F7.
    for (std::size_t i = 5; i < m.size() - 1; ++i) {
        sum += m[i];
    }
    EXPECT_EQ(sum % 128, 0u);
    EXPECT_EQ(m.back(), 0xF7);
    EXPECT_EQ(Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x030000, 0).size(), 10u);
}

TEST(MatchReply, AcceptsOnlyThisInstrumentAndAddress) {
    const Bytes reply = Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x100000, 2, {1, 2});
    struct Case {
        const char* what;
        // The byte of the reply to overwrite; -1 leaves the reply whole, for rows that vary only
        // the address asked for.
        int index;
        std::uint8_t value;
        SynthAddress asked;
        std::uint8_t expected;
    };
    // The expected value is the command byte found, or 0 for no match. The reply has 12 bytes, so
    // index 10 is its checksum.
    const Case cases[] = {
        {"exact", -1, 0, 0x100000, 0x12},
        {"other address", -1, 0, 0x100001, 0},
        {"no start byte", 0, 0xF1, 0x100000, 0},
        {"other maker", 1, 0x43, 0x100000, 0},
        {"other device", 2, 0x11, 0x100000, 0},
        {"other model", 3, 0x14, 0x100000, 0},
        {"RQ1 from it", 4, 0x11, 0x100000, 0x11},
        {"other command", 4, 0x40, 0x100000, 0x40},
        {"bad checksum still matches", 10, 0x00, 0x100000, 0x12},
        {"carried address is another address", -1, 0, 0x0FFF80, 0},
    };
    for (const auto& c : cases) {
        Bytes m = reply;
        if (c.index >= 0) {
            m[c.index] = c.value;
        }
        EXPECT_EQ(MatchReply(kDefaultDeviceId, m.data(), m.size(), c.asked), c.expected) << c.what;
    }
    // Unnormalised request address never matches the normalised reply.
    const Bytes carried = Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x030090, 1, {0});
    EXPECT_EQ(MatchReply(kDefaultDeviceId, carried.data(), carried.size(), 0x030090), 0);
    EXPECT_EQ(MatchReply(kDefaultDeviceId, carried.data(), carried.size(), 0x030110), 0x12);
}

TEST(MatchReply, ShortMessagesNeverReadPastTheirEnd) {
    const Bytes full = Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x100000, 1, {1});
    // A DT1 needs bytes 0 to 7, header and address, before it can match, so lengths 0 to 7 all
    // give 0.
    for (std::size_t len = 0; len < 8; ++len) {
        const Bytes m(full.begin(), full.begin() + len);
        EXPECT_EQ(MatchReply(kDefaultDeviceId, m.data(), m.size(), 0x100000), 0) << len;
    }
    // An RQ1 is reported from its five header bytes alone, with no address to compare.
    const Bytes shortRequest = {0xF0, 0x41, 0x10, 0x16, 0x11};
    EXPECT_EQ(MatchReply(kDefaultDeviceId, shortRequest.data(), shortRequest.size(), 0x100000),
              0x11);
}

TEST(IsWholeDataSet, OnlyTheExactDataSetWithItsChecksumAndEnd) {
    const Bytes reply = Encode(kDefaultDeviceId, SysExMessage::kDT1, 0x100000, 4, {1, 2, 3, 4});
    // With four data bytes the message has 14 bytes: the checksum is at index 12 and F7 at 13.
    Bytes badSum = reply;
    badSum[12] ^= 0x01;
    Bytes noEnd = reply;
    noEnd.back() = 0x7F;
    const struct {
        const char* what;
        Bytes message;
        int size;
        bool whole;
    } cases[] = {
        {"exact", reply, 4, true},
        {"asked for more", reply, 5, false},
        {"asked for less", reply, 3, false},
        {"wrong checksum", badSum, 4, false},
        {"no F7 last", noEnd, 4, false},
        {"cut before its end", Bytes(reply.begin(), reply.end() - 1), 3, false},
        {"nothing, asked for a negative size", Bytes{}, -10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWholeDataSet(c.message.data(), c.message.size(), c.size), c.whole) << c.what;
    }
}

} // namespace
} // namespace varnock
