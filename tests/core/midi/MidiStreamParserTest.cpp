/*
 * Feeds raw byte pieces to the stream parser and compares the messages it reports with expected
 * text. The parser calls the Recorder as its sink, which turns each exclusive or short message
 * into one string, so a single list shows both the content and the order of what came out. Every
 * table row gets a new parser, because running status and unfinished messages carry over from one
 * Feed to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/midi/MidiStreamParser.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Events as text so a table row reads like the wire: "L:F0 41 F7" or "S:403C90".
class Recorder : public MidiStreamSink {
  public:
    void ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) override {
        std::string e = "L:";
        for (std::size_t i = 0; i < length; ++i) {
            char hex[4];
            // A space, two hex digits and the closing null fill the four chars exactly.
            std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
            e += hex;
        }
        events.push_back(e);
    }
    void ShortMessage(std::uint32_t packed) override {
        char hex[16];
        // The packed value is printed without leading zeros: C1 05 packs to 0x05C1 and reads
        // "S:5C1", while 90 3E 00 reads "S:3E90".
        std::snprintf(hex, sizeof hex, "S:%X", packed);
        events.push_back(hex);
    }
    std::vector<std::string> events;
};

struct Case {
    const char* what;
    std::vector<Bytes> pieces;
    std::vector<std::string> events;
};

TEST(MidiStreamParser, SplitsTheWireIntoWholeMessages) {
    const Case cases[] = {
        {"plain exclusive", {{0xF0, 0x41, 0x10, 0xF7}}, {"L:F0 41 10 F7"}},
        {"realtime inside is dropped", {{0xF0, 0x41, 0xFE, 0x10, 0xF8, 0xF7}}, {"L:F0 41 10 F7"}},
        {"realtime outside is a short message", {{0xFE}}, {"S:FE"}},
        {"inner F0 drops the unfinished one",
         {{0xF0, 0x41, 0x10, 0xF0, 0x42, 0xF7}},
         {"L:F0 42 F7"}},
        {"a channel status breaks it off", {{0xF0, 0x41, 0x90, 0x3C, 0x40, 0xF7}}, {"S:403C90"}},
        {"pieces join", {{0xF0, 0x41}, {0x10}, {0xF7}}, {"L:F0 41 10 F7"}},
        {"stray end and data", {{0xF7, 0x12, 0x34}}, {}},
        {"running status", {{0x90, 0x3C, 0x40, 0x3E, 0x00}}, {"S:403C90", "S:3E90"}},
        {"two-byte messages", {{0xC1, 0x05, 0xD2, 0x10}}, {"S:5C1", "S:10D2"}},
        {"system common clears running status",
         {{0x90, 0x3C, 0x40, 0xF6, 0x3C, 0x40}},
         {"S:403C90", "S:F6"}},
        {"undefined status is ignored", {{0xF4, 0x01, 0xF5}}, {}},
        {"no status pending after exclusive", {{0x90, 0xF0, 0xF7, 0x3C, 0x40}}, {"L:F0 F7"}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        MidiStreamParser parser(recorder);
        for (const Bytes& piece : c.pieces) {
            parser.Feed(piece.data(), piece.size());
        }
        EXPECT_EQ(recorder.events, c.events) << c.what;
    }
}

TEST(MidiStreamParser, KeepsTheFirst256BytesOfALongMessage) {
    Recorder recorder;
    MidiStreamParser parser(recorder);
    // 70000 is above 65535, so a 16-bit length count would wrap on this message. The note sent
    // afterwards shows that the parser is back in step once the long message ends.
    Bytes message(70000, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    parser.Feed(message.data(), message.size());
    const Bytes note{0x80, 0x3C, 0x00};
    parser.Feed(note.data(), note.size());
    ASSERT_EQ(recorder.events.size(), 2u);
    // "L:" takes 2 characters and 256 bytes take 3 each, less the space the first one lacks: 2 +
    // 768 - 1 = 769.
    EXPECT_EQ(recorder.events[0].size(), 2 + 256 * 3 - 1);
    EXPECT_EQ(recorder.events[1], "S:3C80");
}

} // namespace
} // namespace varnock
