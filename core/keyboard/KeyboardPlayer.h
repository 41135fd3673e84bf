#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace varnock {

struct MidiLink;

constexpr int kPianoKeyCount = 61;
constexpr int kLowestPianoNote = 36; // key 0; key 60 plays note 96
// A computer key that reaches beyond the keyboard reaches this.
constexpr int kNoPianoKey = -1;
// A channel slot holding this plays nothing.
constexpr std::uint8_t kChannelOff = 16;
constexpr int kChannelSlotA = 0;
constexpr int kChannelSlotB = 1;

constexpr int kMaxModulation = 127;
constexpr int kMaxPitchBend = 0x3FFF;
constexpr int kPitchBendCentre = 0x2000;
constexpr int kMaxVelocity = 127;
constexpr int kMinVelocity = 20;
constexpr int kMinOctaveOffset = -24;
constexpr int kMaxOctaveOffset = 24;

enum class KeyboardBar { Modulation, PitchBend, Velocity };

// Scroll bar notifications as the keyboard's bars report them.
namespace ScrollCode {
constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kThumbPosition = 4; // thumb let go
constexpr int kThumbTrack = 5;    // thumb dragged
constexpr int kTop = 6;
constexpr int kBottom = 7;
constexpr int kEndScroll = 8;
} // namespace ScrollCode

// What the on-screen keyboard plays: every note, controller and reset goes
// out at once as one short message on each active channel slot, A before B,
// and nothing is reported when the output is not open. A note ends on the
// channels it began on, whatever the slots hold by then. It never touches
// the memory image. The channels and velocity last for the run; modulation,
// pitch bend and octave offset belong to the keyboard window.
class KeyboardPlayer {
  public:
    explicit KeyboardPlayer(const MidiLink& link);

    // Modulation to 0 and pitch bend to the centre, sent on the active slots.
    void SetUp();
    void KeyPressed(int key);
    void KeyReleased(int key);
    // Applies one notification to the bar's value, sends it (modulation and
    // pitch bend, even when unchanged) and returns the new value.
    int Scroll(KeyboardBar bar, int code, int thumbPosition);
    // All notes off and controllers reset on all 16 channels, the bars back
    // at rest, then every key released.
    void ResetKeyboard();

    // Selector index 0-15 is channel 1-16, 16 is off.
    void SelectChannel(int slot, int index);
    void SelectorPrevious(int slot);
    void SelectorNext(int slot);
    int Channel(int slot) const { return channels_[static_cast<std::size_t>(slot)]; }

    // The piano key a computer key at hook index reaches, or kNoPianoKey.
    int HookKey(int index) const;
    void LowerOctave();
    void RaiseOctave();
    int OctaveOffset() const { return octaveOffset_; }

    int Value(KeyboardBar bar) const;

  private:
    using Channels = std::array<std::uint8_t, 2>;

    void SendOnActive(std::uint8_t status, int data1, int data2) const;
    void SendOn(const Channels& channels, std::uint8_t status, int data1, int data2) const;
    void SendTo(int channel, std::uint8_t status, int data1, int data2) const;

    const MidiLink& link_;
    Channels channels_{0, kChannelOff};
    // The slots each sounding key's note-on went out on.
    std::array<std::optional<Channels>, kPianoKeyCount> sounding_{};
    int velocity_ = 100;
    int modulation_ = 0;
    int pitchBend_ = kPitchBendCentre;
    int octaveOffset_ = 0;
};

} // namespace varnock
