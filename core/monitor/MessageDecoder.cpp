/*
 * Turns one MIDI message into one line of text, choosing the path by its first byte: F0 goes to
 * Exclusive, a byte below 0x80 to Unknown and any other status to ShortMessage. The line starts
 * with the direction prefix and is handed from step to step, each appending to it. The inner steps
 * index bytes without testing the size themselves: ChannelMessage relies on the checks in
 * ShortMessage, and InstrumentExclusive reads the command byte on the strength of the size test in
 * Exclusive. Nothing is kept between calls.
 */
#include "core/monitor/MessageDecoder.h"

#include <cstdio>
#include <string_view>

#include "core/instrument/InstrumentMemory.h"
#include "core/midi/MidiStreamParser.h"
#include "core/midi/SysExMessage.h"
#include "core/monitor/AddressDecoder.h"
#include "core/synth/WordLists.h"

namespace varnock {
namespace {

constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kPolyPressure = 0xA0;
constexpr int kControlChange = 0xB0;
constexpr int kProgramChange = 0xC0;
constexpr int kChannelPressure = 0xD0;
constexpr int kPitchBendCentre = 8192;
constexpr int kNotesPerOctave = 12;
constexpr std::size_t kAddressSize = 3;

using Bytes = std::span<const std::uint8_t>;

// form must take exactly one int; snprintf cuts the result to 63 characters.
void AppendNumber(std::string& line, const char* form, int value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    line += text;
}

void AppendHex(std::string& line, Bytes bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        AppendNumber(line, i == 0 ? "%02X" : " %02X", bytes[i]);
    }
}

std::string Unknown(std::string line, Bytes bytes) {
    line += "Unknown bytes ";
    AppendHex(line, bytes);
    return line;
}

// MIDI note 60 is C4.
void AppendNote(std::string& line, int note) {
    line += Word(WordList::Note, note % kNotesPerOctave);
    // Notes 0 to 11 come out as octave -1, and 60 / 12 - 1 gives 4.
    AppendNumber(line, "%d", note / kNotesPerOctave - 1);
}

std::string_view ControllerName(int controller) {
    switch (controller) {
    case 1:
        return " (Modulation)";
    case 7:
        return " (Volume)";
    case 10:
        return " (Pan)";
    case 64:
        return " (Hold)";
    case 121:
        return " (Reset All Controllers)";
    case 123:
        return " (All Notes Off)";
    default:
        return "";
    }
}

// " to part 1, part R" by the receive channels of the system area.
void AppendParts(std::string& line, int channel, const DecodeContext& context) {
    if (context.systemArea == nullptr) {
        AppendNumber(line, " on channel %d", channel + 1);
        return;
    }
    const auto& system = *context.systemArea;
    std::string parts;
    // The extra turn at kPartCount reads the entry after the numbered parts, printed as R. Several
    // parts may share a channel: if parts 1 and 3 both hold 1, channel 1 gives " to part 1, part 3
    // (channel 2)".
    for (int part = 0; part <= kPartCount; ++part) {
        if (system[kSystemReceiveChannel + static_cast<std::size_t>(part)] != channel) {
            continue;
        }
        parts += parts.empty() ? " to part " : ", part ";
        parts += part == kPartCount ? std::string("R") : std::to_string(part + 1);
    }
    line += parts.empty() ? " to no part" : parts;
    AppendNumber(line, " (channel %d)", channel + 1);
}

std::string ChannelMessage(std::string line, Bytes bytes, const DecodeContext& context) {
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    const int first = bytes[1];
    // Program change and channel pressure have a single data byte, so second is 0 for them.
    const int second = bytes.size() > 2 ? bytes[2] : 0;
    if (kind == kProgramChange) {
        AppendNumber(line, "Program change %d", first + 1);
        // AppendParts names the channel itself, hence the return before the common channel ending
        // below.
        AppendParts(line, channel, context);
        return line;
    }
    // A note on with velocity 0 means note off in MIDI, so 90 3C 00 reads "Note off C4 velocity 0
    // channel 1".
    const bool noteOff = kind == kNoteOff || (kind == kNoteOn && second == 0);
    if (kind == kNoteOn || kind == kNoteOff) {
        line += noteOff ? "Note off " : "Note on ";
        AppendNote(line, first);
        AppendNumber(line, " velocity %d", second);
    } else if (kind == kPolyPressure) {
        line += "Key pressure ";
        AppendNote(line, first);
        AppendNumber(line, " = %d", second);
    } else if (kind == kControlChange) {
        AppendNumber(line, "Control change %d", first);
        line += ControllerName(first);
        AppendNumber(line, " = %d", second);
    } else if (kind == kChannelPressure) {
        AppendNumber(line, "Channel pressure %d", first);
    } else {
        // The low seven bits come first: E0 00 40 is 64 << 7 = 8192, printed as +0. The range is
        // -8192 to +8191.
        AppendNumber(line, "Pitch bend %+d", (first | second << 7) - kPitchBendCentre);
    }
    AppendNumber(line, " channel %d", channel + 1);
    return line;
}

std::string_view SystemName(std::uint8_t status) {
    switch (status) {
    case 0xF1:
        return "MTC quarter frame";
    case 0xF2:
        return "Song position";
    case 0xF3:
        return "Song select";
    case 0xF6:
        return "Tune request";
    case 0xF8:
        return "Timing clock";
    case 0xFA:
        return "Start";
    case 0xFB:
        return "Continue";
    case 0xFC:
        return "Stop";
    case 0xFE:
        return "Active sensing";
    case 0xFF:
        return "System reset";
    // Undefined statuses such as F4 or F9 get an empty name, which ShortMessage turns into a line
    // of unknown bytes.
    default:
        return "";
    }
}

// True when the size is exactly what the status calls for and no data byte has its high bit set;
// 90 3C 80 fails. bytes must not be empty.
bool IsWholeShortMessage(Bytes bytes) {
    const int length = ShortMessageLength(bytes[0]);
    if (length == 0 || static_cast<std::size_t>(length) != bytes.size()) {
        return false;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] & 0x80) {
            return false;
        }
    }
    return true;
}

std::string ShortMessage(std::string line, Bytes bytes, const DecodeContext& context) {
    // A single byte from F8 up is complete by itself and skips the length test.
    const bool realtime = bytes.size() == 1 && bytes[0] >= 0xF8;
    if (!realtime && !IsWholeShortMessage(bytes)) {
        return Unknown(std::move(line), bytes);
    }
    if (bytes[0] < 0xF0) {
        return ChannelMessage(std::move(line), bytes, context);
    }
    const std::string_view name = SystemName(bytes[0]);
    if (name.empty()) {
        return Unknown(std::move(line), bytes);
    }
    line += name;
    if (bytes.size() > 1) {
        line += ' ';
        AppendHex(line, bytes.subspan(1));
    }
    return line;
}

// body must include the checksum byte, which brings the sum to a multiple of 128: 10 00 00 05 adds
// up to 21, so the checksum is 6B (107) and the total 128.
bool ChecksumOk(Bytes body) {
    unsigned sum = 0;
    for (std::uint8_t b : body) {
        sum += b;
    }
    return sum % 128 == 0;
}

// Packs three bytes at eight bits each, so 10 00 04 becomes 0x100004. The caller makes sure that
// three bytes are there.
SynthAddress AddressOf(Bytes bytes) {
    return static_cast<SynthAddress>(bytes[0]) << 16 | static_cast<SynthAddress>(bytes[1]) << 8 |
           bytes[2];
}

// F0 41 dev 16 cmd hi mid lo <body> sum F7, at least one body byte.
std::string InstrumentExclusive(std::string line, Bytes bytes) {
    const std::uint8_t command = bytes[SysExMessage::kCommandOffset];
    const bool request = command == SysExMessage::kRQ1;
    // A request has one fixed length, while a data set has only a minimum. Any other command
    // leaves before this value is used.
    const std::size_t shortest = request
                                     ? SysExMessage::kRequestLength
                                     : static_cast<std::size_t>(SysExMessage::kDataOverhead) + 1;
    if (command != SysExMessage::kRQ1 && command != SysExMessage::kDT1) {
        AppendNumber(line, "Exclusive command 0x%02X", command);
        AppendNumber(line, ", %d bytes", static_cast<int>(bytes.size()));
        return line;
    }
    if (bytes.size() < shortest || (request && bytes.size() != shortest)) {
        line += request ? "Error: RQ1" : "Error: DT1";
        AppendNumber(line, " of %d bytes is cut", static_cast<int>(bytes.size()));
        return line;
    }
    line += request ? "RQ1" : "DT1";
    AppendNumber(line, " device %d: ", bytes[SysExMessage::kDeviceOffset] + 1);
    // Drops the five bytes before the address and the final F7. In F0 41 10 16 12 10 00 00 05 6B
    // F7, sized is 10 00 00 05 6B and body is 05.
    const Bytes sized = bytes.subspan(SysExMessage::kAddressOffset, bytes.size() - 6);
    const SynthAddress address = AddressOf(sized);
    const Bytes body = sized.subspan(kAddressSize, sized.size() - kAddressSize - 1);
    if (request) {
        // A request's body is a size packed like an address, so it is converted to the plain byte
        // count that AppendMemoryPosition takes. There is no data to show.
        AppendMemoryPosition(line, address, LinearAddress(AddressOf(body)), {});
    } else {
        AppendMemoryPosition(line, address, static_cast<std::uint32_t>(body.size()), body);
    }
    // A wrong checksum is reported after the decoded text and does not suppress it.
    line += ChecksumOk(sized) ? ", checksum OK" : ", checksum BAD";
    return line;
}

std::string Exclusive(std::string line, Bytes bytes) {
    // A lone F0 ends up here as well, so the code below has at least two bytes.
    if (bytes.back() != SysExMessage::kEnd) {
        line += "Error: unterminated exclusive message";
        AppendNumber(line, ", %d bytes", static_cast<int>(bytes.size()));
        return line;
    }
    if (bytes.size() > kLongestExclusive) {
        line += "Error: exclusive message too long";
        AppendNumber(line, ", %d bytes", static_cast<int>(bytes.size()));
        return line;
    }
    // The size test comes first because it guards the two indexed reads after it.
    const bool instrument = bytes.size() > SysExMessage::kBodyOffset &&
                            bytes[SysExMessage::kManufacturerOffset] == SysExMessage::kRolandId &&
                            bytes[SysExMessage::kModelOffset] == ModelId;
    if (instrument) {
        return InstrumentExclusive(std::move(line), bytes);
    }
    line += "Exclusive";
    if (bytes.size() > 1) {
        AppendNumber(line, " manufacturer 0x%02X", bytes[SysExMessage::kManufacturerOffset]);
    }
    AppendNumber(line, ", %d bytes", static_cast<int>(bytes.size()));
    return line;
}

std::string DirectionPrefix(MessageDirection direction) {
    switch (direction) {
    // Both prefixes are four characters wide, so the text after them lines up.
    case MessageDirection::In:
        return "in  ";
    case MessageDirection::Out:
        return "out ";
    case MessageDirection::None:
        break;
    }
    return {};
}

} // namespace

std::string DecodeMessage(std::span<const std::uint8_t> message, const DecodeContext& context) {
    std::string line = DirectionPrefix(context.direction);
    // Must come before the tests below, which read message[0].
    if (message.empty()) {
        line += "Error: empty message";
        return line;
    }
    if (message[0] == SysExMessage::kStart) {
        return Exclusive(std::move(line), message);
    }
    if ((message[0] & 0x80) == 0) {
        return Unknown(std::move(line), message);
    }
    return ShortMessage(std::move(line), message, context);
}

} // namespace varnock
