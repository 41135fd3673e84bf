#pragma once

#include <QWidget>

#include <array>

#include "core/keyboard/KeyboardPlayer.h"

class QComboBox;

namespace varnock {

struct MidiLink;
class KeyboardScrollBar;
class PianoKey;

// The strip along the bottom of the main frame: five octaves of piano keys
// (ids 101-161, notes 36-96), the "Mod", "Pitch" and "Vol" bars (201-203)
// and the two channel selectors (301, 302). It plays through the link's
// output with channel messages only. The frame makes one for its lifetime;
// the key hook drives it with computer keys.
class KeyboardWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kModText = "Mod";
    static constexpr const char* kPitchText = "Pitch";
    static constexpr const char* kVolText = "Vol";
    static constexpr const char* kChannelsText = "Channels";
    static constexpr const char* kOffText = "-";
    static constexpr int kFirstKeyId = 101;
    static constexpr int kModulationId = 201;
    static constexpr int kPitchBendId = 202;
    static constexpr int kVelocityId = 203;
    static constexpr int kChannelAId = 301;
    static constexpr int kChannelBId = 302;

    KeyboardWindow(QWidget* parent, const MidiLink& link);

    void KeyPressed(int key);
    void KeyReleased(int key);
    // A computer key at hook index, moved by the octave offset: the key it
    // pressed, or kNoPianoKey.
    int HookKeyDown(int index);
    void ResetKeyboard();
    void SelectorPrevious(int slot);
    void SelectorNext(int slot);

    KeyboardPlayer& Player() { return player_; }

  private:
    void MakeKeys();
    void MakeBars();
    void MakeSelectors();
    void Label(const char* text, int x, int y, int width);
    void ShowChannel(int slot);

    KeyboardPlayer player_;
    std::array<PianoKey*, kPianoKeyCount> keys_{};
    KeyboardScrollBar* modulationBar_ = nullptr;
    KeyboardScrollBar* pitchBar_ = nullptr;
    std::array<QComboBox*, 2> selectors_{};
};

} // namespace varnock
