/*
 * Sorts a raw MIDI byte stream into whole messages and hands each to the sink. Feed passes bytes
 * one at a time through Byte, which sends realtime bytes straight on and splits the rest between
 * StatusByte and DataByte. What has been gathered so far stays in the members between calls, so a
 * message may be spread over several Feeds; Clear forgets it.
 */
#include "core/midi/MidiStreamParser.h"

#include "core/midi/MidiStatus.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

constexpr std::uint8_t kFirstRealtime = 0xF8;
constexpr std::uint8_t kFirstSystemCommon = 0xF0;

} // namespace

int ShortMessageLength(std::uint8_t status) {
    if (status < kFirstSystemCommon) {
        // The channel bits do not affect the length: 0xC5 gives 2, 0x93 gives 3.
        const std::uint8_t kind = status & 0xF0;
        return (kind == kProgramChange || kind == kChannelPressure) ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
        return 1;
    default:
        return 0;
    }
}

void MidiStreamParser::Feed(const std::uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        Byte(bytes[i]);
    }
}

void MidiStreamParser::Clear() {
    inExclusive_ = false;
    exclusiveLength_ = 0;
    runningStatus_ = 0;
    shortLength_ = 0;
    shortExpected_ = 0;
}

void MidiStreamParser::Byte(std::uint8_t b) {
    // Tested before IsStatusByte, because realtime bytes carry bit 7 too and would break off the
    // message around them: 90 3C F8 64 gives F8, then the whole note.
    if (b >= kFirstRealtime) {
        if (!inExclusive_) {
            sink_.ShortMessage(b);
        }
        return;
    }
    if (IsStatusByte(b)) {
        StatusByte(b);
    } else {
        DataByte(b);
    }
}

void MidiStreamParser::StatusByte(std::uint8_t b) {
    if (b == SysExMessage::kEnd) {
        if (inExclusive_) {
            // A message that already fills the buffer goes out without its end byte.
            if (exclusiveLength_ < exclusive_.size()) {
                exclusive_[exclusiveLength_++] = b;
            }
            sink_.ExclusiveMessage(exclusive_.data(), exclusiveLength_);
        }
        inExclusive_ = false;
        return;
    }
    inExclusive_ = false; // any other status breaks off an unfinished message
    shortLength_ = 0;
    shortExpected_ = 0;
    if (b == SysExMessage::kStart) {
        runningStatus_ = 0;
        inExclusive_ = true;
        exclusive_[0] = b;
        exclusiveLength_ = 1;
        return;
    }
    // Only channel statuses can run on; system common ones cancel running status.
    runningStatus_ = b < kFirstSystemCommon ? b : 0;
    BeginShort(b);
}

void MidiStreamParser::DataByte(std::uint8_t b) {
    if (inExclusive_) {
        if (exclusiveLength_ < exclusive_.size()) {
            exclusive_[exclusiveLength_++] = b;
        }
        return;
    }
    if (shortExpected_ == 0) {
        if (runningStatus_ == 0) {
            return;
        }
        // In 90 3C 64 3E 64 the 3E opens a second 0x90 message.
        BeginShort(runningStatus_);
    }
    short_[shortLength_++] = b;
    if (shortLength_ == shortExpected_) {
        EmitShort();
    }
}

void MidiStreamParser::BeginShort(std::uint8_t status) {
    shortExpected_ = ShortMessageLength(status);
    if (shortExpected_ == 0) {
        return;
    }
    short_[0] = status;
    shortLength_ = 1;
    if (shortLength_ == shortExpected_) {
        EmitShort();
    }
}

void MidiStreamParser::EmitShort() {
    std::uint32_t packed = 0;
    for (int i = 0; i < shortLength_; ++i) {
        // 90 3C 64 becomes 0x643C90.
        packed |= static_cast<std::uint32_t>(short_[i]) << (8 * i);
    }
    sink_.ShortMessage(packed);
    shortLength_ = 0;
    shortExpected_ = 0;
}

} // namespace varnock
