/*
 * Compares the one-line texts the monitor gives for MIDI messages with lines written out in full.
 * The helpers build exclusive messages with the program's own encoder, so their checksums are
 * right unless a row spoils them, while broken and foreign messages are spelled out or cut by
 * hand. After the exclusive messages come channel, system and realtime ones, and last what a
 * context adds: the parts that listen on a channel, and the direction. A message that cannot be
 * decoded still gives a line, either an error or its bytes.
 */
#include "core/monitor/MessageDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/instrument/InstrumentMemory.h"
#include "core/midi/MidiPorts.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer starts at the encoder's full output size and is then cut to the length it returns. As
// length is separate from data, a request can ask for many bytes without holding them.
Bytes Exclusive(std::uint8_t command, SynthAddress address, const Bytes& data, int length,
                std::uint8_t device = kDefaultDeviceId) {
    Bytes out(kOutputBufferSize);
    out.resize(static_cast<std::size_t>(
        EncodeMessage(device, out.data(), data.data(), length, command, address)));
    return out;
}

// The length always follows from the data, so these messages are never cut or too long by
// themselves.
Bytes DataSet(SynthAddress address, const Bytes& data, std::uint8_t device = kDefaultDeviceId) {
    return Exclusive(SysExMessage::kDT1, address, data, static_cast<int>(data.size()), device);
}

Bytes Request(SynthAddress address, int size) {
    return Exclusive(SysExMessage::kRQ1, address, {}, size);
}

Bytes NamedPatch() {
    Bytes patch(kPatchRecordSize, 0);
    // The literal is padded with spaces to the full 16 characters, which the copy reads in one go;
    // the decoded line shows the name without them.
    std::memcpy(patch.data() + kPatchName, "My Patch        ", kPatchNameLength);
    return patch;
}

Bytes NamedTone() {
    Bytes tone(kToneRecordSize, 0);
    // The name fills all ten characters, so there is no padding to drop.
    std::memcpy(tone.data(), "AcouPiano1", 10);
    return tone;
}

Bytes ToneName() {
    const Bytes tone = NamedTone();
    return Bytes(tone.begin(), tone.begin() + 10);
}

Bytes WithBadChecksum(Bytes message) {
    // The checksum is the byte before F7. Flipping its lowest bit makes it wrong but keeps it
    // below 0x80, so it is still a data byte.
    message[message.size() - 2] ^= 0x01;
    return message;
}

struct Case {
    const char* what;
    Bytes message;
    std::string line;
};

TEST(MessageDecoder, ExclusiveMessagesOfTheInstrument) {
    // Numbers count from zero in the message and from one in the text: tone 2, partial 1 is "Tone
    // temp 3, partial 2", and device 0x1F is 32. Patch slots have 8 numbers to a bank, so slot 8
    // is A21 and slot 64 is B11. A range names its last byte: four patches of 38 bytes are 0-151.
    // A name is shown only if the whole of it was sent, so bytes 2-5 give none.
    const std::vector<Case> cases{
        {"one tone parameter", DataSet(PartialAddress(2, 1, 50), {45}),
         "DT1 device 17: Tone temp 3, partial 2: TVA-Env Time 2 = 45, checksum OK"},
        {"a parameter shown as a note", DataSet(PartialAddress(0, 0, 26), {0x27}),
         "DT1 device 17: Tone temp 1, partial 1: TVF Bias Point = <C5, checksum OK"},
        {"a partial byte without a parameter", DataSet(PartialAddress(7, 3, 18), {9}),
         "DT1 device 17: Tone temp 8, partial 4: byte 18 = 9, checksum OK"},
        {"a tone common byte", DataSet(ToneTempAddress(1, 10), {2}),
         "DT1 device 17: Tone temp 2: Structure 1-2 = 3, checksum OK"},
        {"a whole tone with its name", DataSet(ToneTempAddress(0, 0), NamedTone()),
         "DT1 device 17: Tone temp 1, bytes 0-245 'AcouPiano1', checksum OK"},
        {"a tone name only", DataSet(ToneTempAddress(3, 0), ToneName()),
         "DT1 device 17: Tone temp 4: Tone name = 'AcouPiano1', checksum OK"},
        {"part of a name is no name", DataSet(ToneTempAddress(3, 2), Bytes(4, 'x')),
         "DT1 device 17: Tone temp 4, bytes 2-5, checksum OK"},
        {"a patch memory record", DataSet(PatchMemoryAddress(0), NamedPatch()),
         "DT1 device 17: Patch memory A11 - 1, bytes 0-37 'My Patch', checksum OK"},
        {"the last patch slot", DataSet(PatchMemoryAddress(127), NamedPatch()),
         "DT1 device 17: Patch memory B88 - 128, bytes 0-37 'My Patch', checksum OK"},
        {"a system parameter", DataSet(kSystemAreaStart, {64}),
         "DT1 device 17: System: Master tune = 440 Hz, step 64, checksum OK"},
        {"a part's volume", DataSet(OffsetAddress(kSystemAreaStart, kSystemVolume + 8), {80}),
         "DT1 device 17: System: Part R volume = 80, checksum OK"},
        {"a timbre byte", DataSet(TimbreTempAddress(2), {1}),
         "DT1 device 17: Timbre temp 3: byte 0 = 1, checksum OK"},
        {"a request for the system area", Request(kSystemAreaStart, kSystemAreaSize),
         "RQ1 device 17: System, bytes 0-49, checksum OK"},
        {"a request for a memory tone", Request(ToneMemoryAddress(4), kToneRecordSize),
         "RQ1 device 17: Tone memory i05, bytes 0-245, checksum OK"},
        {"a request for four patches", Request(PatchMemoryAddress(8), 4 * kPatchRecordSize),
         "RQ1 device 17: Patch memory A21 - 9, bytes 0-151, checksum OK"},
        {"a tone store", DataSet(ToneWriteRequestAddress(0), {4, 0}),
         "DT1 device 17: Write request tone temp 1 into tone memory i05, checksum OK"},
        {"a timbre store", DataSet(TimbreWriteRequestAddress(7), {64, 0}),
         "DT1 device 17: Write request timbre temp 8 into timbre memory B11 - 65, checksum "
         "OK"},
        {"a patch store", DataSet(kWriteRequestPatch, {127, 0}),
         "DT1 device 17: Write request patch temp into patch memory B88 - 128, checksum OK"},
        {"another device", DataSet(kSystemAreaStart + 1, {8}, 0x1F),
         "DT1 device 32: System: Reverb mode = OFF, checksum OK"},
        {"a bad checksum", WithBadChecksum(DataSet(PartialAddress(2, 1, 50), {45})),
         "DT1 device 17: Tone temp 3, partial 2: TVA-Env Time 2 = 45, checksum BAD"},
        {"an address outside the map", DataSet(0x200000, {1, 2, 3}),
         "DT1 device 17: address 0x200000, 3 bytes, checksum OK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeMessage(c.message), c.line) << c.what;
    }
}

TEST(MessageDecoder, BrokenAndForeignExclusiveMessages) {
    // One data byte makes 11 bytes; without the F7 there are 10.
    Bytes unterminated = DataSet(kSystemAreaStart, {64});
    unterminated.pop_back();
    // One byte over the limit, with a proper start and end, so that only the length is wrong.
    Bytes tooLong(kLongestExclusive + 1, 0);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    // The cut DT1 has the 10 bytes of frame, address and checksum but no data, and the RQ1 has two
    // size bytes where three belong, 12 bytes instead of 13. Both checksums are right, so it is
    // the length that is reported. Maker, model and command are looked at first: a stranger's
    // message gets only its maker and length. In F0 F7 the end byte stands where the maker is
    // read.
    const std::vector<Case> cases{
        {"no F7", unterminated, "Error: unterminated exclusive message, 10 bytes"},
        {"too long", tooLong, "Error: exclusive message too long, 281 bytes"},
        {"a DT1 without data",
         {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0, 0, 0x70, 0xF7},
         "Error: DT1 of 10 bytes is cut"},
        {"a request with a short size",
         {0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0, 0, 0, 0x32, 0x3E, 0xF7},
         "Error: RQ1 of 12 bytes is cut"},
        {"another command of the instrument",
         {0xF0, 0x41, 0x10, 0x16, 0x40, 0x10, 0, 0, 0x70, 0xF7},
         "Exclusive command 0x40, 10 bytes"},
        {"another maker",
         {0xF0, 0x43, 0x10, 0x4C, 0, 0, 0x7E, 0, 0, 0xF7},
         "Exclusive manufacturer 0x43, 10 bytes"},
        {"another model of the same maker",
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0, 0x7F, 0, 0x41, 0xF7},
         "Exclusive manufacturer 0x41, 11 bytes"},
        {"only the frame", {0xF0, 0xF7}, "Exclusive manufacturer 0xF7, 2 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeMessage(c.message), c.line) << c.what;
    }
}

TEST(MessageDecoder, ChannelSystemAndRealtimeMessages) {
    // Channels and programs are shown counted from one, notes with 60 as C4, so 0 is C-1 and 127
    // is G9. Velocity 0 turns a note on into a note off. Pitch bend puts its low 7 bits first and
    // has its centre at 64 * 128 = 8192: the bytes 127, 127 make 16383, shown as +8191. A message
    // with too few data bytes, or a status byte among them, is shown as raw bytes.
    const std::vector<Case> cases{
        {"note on", {0x90, 60, 100}, "Note on C4 velocity 100 channel 1"},
        {"note on at velocity 0", {0x9F, 61, 0}, "Note off C#4 velocity 0 channel 16"},
        {"note off", {0x81, 0, 64}, "Note off C-1 velocity 64 channel 2"},
        {"the highest note", {0x90, 127, 1}, "Note on G9 velocity 1 channel 1"},
        {"modulation", {0xB0, 1, 64}, "Control change 1 (Modulation) = 64 channel 1"},
        {"an unnamed controller", {0xB3, 20, 5}, "Control change 20 = 5 channel 4"},
        {"pitch bend centre", {0xE0, 0, 64}, "Pitch bend +0 channel 1"},
        {"pitch bend down", {0xE1, 0, 0}, "Pitch bend -8192 channel 2"},
        {"pitch bend up", {0xE1, 127, 127}, "Pitch bend +8191 channel 2"},
        {"key pressure", {0xA0, 69, 3}, "Key pressure A4 = 3 channel 1"},
        {"channel pressure", {0xD5, 9}, "Channel pressure 9 channel 6"},
        {"program change", {0xC2, 5}, "Program change 6 on channel 3"},
        {"clock", {0xF8}, "Timing clock"},
        {"active sensing", {0xFE}, "Active sensing"},
        {"song position", {0xF2, 0x10, 0x01}, "Song position 10 01"},
        {"undefined status", {0xF4}, "Unknown bytes F4"},
        {"undefined realtime", {0xF9}, "Unknown bytes F9"},
        {"data without a status", {0x3C, 0x40}, "Unknown bytes 3C 40"},
        {"a cut note", {0x90, 0x3C}, "Unknown bytes 90 3C"},
        {"a status byte for data", {0x90, 0x3C, 0x80}, "Unknown bytes 90 3C 80"},
        {"a lone end of exclusive", {0xF7}, "Unknown bytes F7"},
        {"nothing", {}, "Error: empty message"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeMessage(c.message), c.line) << c.what;
    }
}

TEST(MessageDecoder, ProgramChangesNameThePartsOnTheirChannel) {
    std::array<std::uint8_t, kSystemAreaSize> system{};
    // The receive channel of each part, counted from zero, with part R last. Channel value 2
    // stands at indexes 1, 2 and 8, so it belongs to parts 2, 3 and R.
    const std::array<std::uint8_t, 9> channels{1, 2, 2, 3, 4, 5, 6, 7, 2};
    std::copy(channels.begin(), channels.end(), system.begin() + kSystemReceiveChannel);
    DecodeContext context;
    // The context holds only a pointer, so the array must live as long as the context is used.
    // Without it a program change names its channel alone, as in the test above.
    context.systemArea = &system;
    EXPECT_EQ(DecodeMessage(Bytes{0xC1, 0}, context), "Program change 1 to part 1 (channel 2)");
    EXPECT_EQ(DecodeMessage(Bytes{0xC2, 5}, context),
              "Program change 6 to part 2, part 3, part R (channel 3)");
    // No part receives on channel value 9, and the line says so instead of leaving the parts out.
    EXPECT_EQ(DecodeMessage(Bytes{0xC9, 5}, context), "Program change 6 to no part (channel 10)");
}

TEST(MessageDecoder, DirectionLeadsTheLine) {
    DecodeContext in;
    in.direction = MessageDirection::In;
    DecodeContext out;
    out.direction = MessageDirection::Out;
    // "in" is followed by two spaces and "out" by one, so the texts line up in a list. A context
    // without a direction, as in the other tests, puts nothing in front.
    EXPECT_EQ(DecodeMessage(Bytes{0xFE}, in), "in  Active sensing");
    // A request for one byte still reads as a range, from 0 to 0.
    EXPECT_EQ(DecodeMessage(Request(kSystemAreaStart, 1), out),
              "out RQ1 device 17: System, bytes 0-0, checksum OK");
}

} // namespace
} // namespace varnock
