/*
 * Turns presses, bar movements and resets of an on-screen piano into three-byte MIDI messages.
 * Every message leaves through SendTo, which SendOn calls for each slot that is not off and the
 * reset calls directly. A press copies the channel slots into sounding_ for its key and the
 * release sends to that copy, so the note-off follows its note-on even when a selector moves in
 * between. Scrolled only calculates a bar's new value; Scroll stores it and, except for velocity,
 * sends it.
 */
#include "core/keyboard/KeyboardPlayer.h"

#include <algorithm>

#include "core/midi/MidiLink.h"

namespace varnock {

namespace {

// The low four bits of each status byte are free, and SendTo puts the channel there.
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kPitchBendChange = 0xE0;
constexpr int kModulationWheel = 1;
constexpr int kResetAllControllers = 0x79;
constexpr int kAllNotesOff = 0x7B;
constexpr int kChannelCount = 16;
constexpr int kOctave = 12;

// How each bar moves: its lowest kept value, its top, and one line or page.
struct BarRule {
    int lowest;
    int highest;
    int step;
};

BarRule RuleOf(KeyboardBar bar) {
    switch (bar) {
    case KeyboardBar::Modulation:
        return {0, kMaxModulation, 5};
    case KeyboardBar::PitchBend:
        return {0, kMaxPitchBend, 256};
    case KeyboardBar::Velocity:
        // Velocity takes the return after the switch, so the function ends in a value on every
        // path.
        break;
    }
    return {kMinVelocity, kMaxVelocity, 5};
}

// A step that would pass an end stops on it: velocity 22 less 5 gives 20, not 17, and pitch bend
// 16300 plus 256 gives 16383.
int Scrolled(KeyboardBar bar, int value, int code, int thumbPosition) {
    const BarRule rule = RuleOf(bar);
    switch (code) {
    case ScrollCode::kLineUp:
    case ScrollCode::kPageUp:
        return std::max(value - rule.step, rule.lowest);
    case ScrollCode::kLineDown:
    case ScrollCode::kPageDown:
        return std::min(value + rule.step, rule.highest);
    case ScrollCode::kThumbPosition:
        // The pitch wheel springs back when let go.
        return bar == KeyboardBar::PitchBend ? kPitchBendCentre : value;
    case ScrollCode::kThumbTrack:
        return std::clamp(thumbPosition, rule.lowest, rule.highest);
    case ScrollCode::kTop:
        return rule.lowest;
    case ScrollCode::kBottom:
        return rule.highest;
    // kEndScroll lands here and changes nothing, though Scroll still sends the value again.
    default:
        return value;
    }
}

bool ValidKey(int key) {
    return key >= 0 && key < kPianoKeyCount;
}

} // namespace

KeyboardPlayer::KeyboardPlayer(const MidiLink& link) : link_(link) {}

void KeyboardPlayer::SetUp() {
    modulation_ = 0;
    SendOnActive(kControlChange, kModulationWheel, modulation_);
    pitchBend_ = kPitchBendCentre;
    // The 14-bit value goes out as two 7-bit halves, low half first: the centre 8192 becomes 0 and
    // 64, the top 16383 becomes 127 and 127.
    SendOnActive(kPitchBendChange, pitchBend_ % 128, pitchBend_ / 128);
}

void KeyboardPlayer::KeyPressed(int key) {
    if (ValidKey(key)) {
        sounding_[static_cast<std::size_t>(key)] = channels_;
        SendOnActive(kNoteOn, kLowestPianoNote + key, velocity_);
    }
}

// A key that is not sounding (a reset releases them all) ends on the active slots.
void KeyboardPlayer::KeyReleased(int key) {
    if (!ValidKey(key)) {
        return;
    }
    std::optional<Channels>& sounding = sounding_[static_cast<std::size_t>(key)];
    SendOn(sounding.value_or(channels_), kNoteOff, kLowestPianoNote + key, 0);
    // This is a reference into sounding_, so the key's own record is cleared and another release
    // falls back to the active slots.
    sounding.reset();
}

int KeyboardPlayer::Scroll(KeyboardBar bar, int code, int thumbPosition) {
    switch (bar) {
    case KeyboardBar::Modulation:
        modulation_ = Scrolled(bar, modulation_, code, thumbPosition);
        SendOnActive(kControlChange, kModulationWheel, modulation_);
        break;
    case KeyboardBar::PitchBend:
        pitchBend_ = Scrolled(bar, pitchBend_, code, thumbPosition);
        SendOnActive(kPitchBendChange, pitchBend_ % 128, pitchBend_ / 128);
        break;
    case KeyboardBar::Velocity:
        velocity_ = Scrolled(bar, velocity_, code, thumbPosition);
        break;
    }
    return Value(bar);
}

void KeyboardPlayer::ResetKeyboard() {
    // Goes past the slots, so channels that neither slot selects are silenced too.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        SendTo(channel, kControlChange, kAllNotesOff, 0);
        SendTo(channel, kControlChange, kResetAllControllers, 0);
    }
    // The controller resets above have already gone to all channels, so only the stored values
    // change here.
    modulation_ = 0;
    pitchBend_ = kPitchBendCentre;
    for (int key = 0; key < kPianoKeyCount; ++key) {
        KeyReleased(key);
    }
}

void KeyboardPlayer::SelectChannel(int slot, int index) {
    // slot must be 0 or 1, as it indexes the array directly, while index is clamped: 20 is stored
    // as 16, which is off.
    channels_[static_cast<std::size_t>(slot)] =
        static_cast<std::uint8_t>(std::clamp(index, 0, int{kChannelOff}));
}

void KeyboardPlayer::SelectorPrevious(int slot) {
    if (Channel(slot) > 0) {
        SelectChannel(slot, Channel(slot) - 1);
    }
}

void KeyboardPlayer::SelectorNext(int slot) {
    if (Channel(slot) < kChannelOff) {
        SelectChannel(slot, Channel(slot) + 1);
    }
}

int KeyboardPlayer::HookKey(int index) const {
    const int key = index + octaveOffset_;
    // With the offset at 24, index 50 gives 74, beyond the last key 60, and so kNoPianoKey.
    return ValidKey(key) ? key : kNoPianoKey;
}

void KeyboardPlayer::LowerOctave() {
    if (octaveOffset_ > kMinOctaveOffset) {
        octaveOffset_ -= kOctave;
    }
}

void KeyboardPlayer::RaiseOctave() {
    if (octaveOffset_ < kMaxOctaveOffset) {
        octaveOffset_ += kOctave;
    }
}

int KeyboardPlayer::Value(KeyboardBar bar) const {
    switch (bar) {
    case KeyboardBar::Modulation:
        return modulation_;
    case KeyboardBar::PitchBend:
        return pitchBend_;
    case KeyboardBar::Velocity:
        break;
    }
    return velocity_;
}

void KeyboardPlayer::SendOnActive(std::uint8_t status, int data1, int data2) const {
    SendOn(channels_, status, data1, data2);
}

void KeyboardPlayer::SendOn(const Channels& channels, std::uint8_t status, int data1,
                            int data2) const {
    for (std::uint8_t channel : channels) {
        // Two slots on the same channel both pass, and the message goes out twice.
        if (channel < kChannelOff) {
            SendTo(channel, status, data1, data2);
        }
    }
}

// The result is not looked at: a keyboard without an output just stays silent.
void KeyboardPlayer::SendTo(int channel, std::uint8_t status, int data1, int data2) const {
    if (!link_.system || !link_.outPort) {
        return;
    }
    // Status is the lowest byte: key 0 at velocity 100 on channel 0 packs 0x90, 0x24 and 0x64 into
    // 0x642490.
    SendShort(link_, static_cast<std::uint32_t>(status | channel) |
                         static_cast<std::uint32_t>(data1) << 8 |
                         static_cast<std::uint32_t>(data2) << 16);
}

} // namespace varnock
