#pragma once

#include <QWidget>

#include <array>

#include "core/keyboard/KeyboardPlayer.h"

class QComboBox;

namespace varnock {

struct MidiLink;
class KeyboardScrollBar;
class PianoKey;

// The strip along the bottom of the main frame: the "Mod", "Pitch" and "Vol"
// bars (201-203) and the two channel selectors (301, 302) in a row above five
// octaves of piano keys (ids 101-161, notes 36-96) that share the strip's
// whole width, so that a key is wide enough to hit. It plays through the
// link's output with channel messages only. The frame makes one for its
// lifetime; the key hook drives it with computer keys, and the keys those
// reach at the octave offset in force are marked.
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
    // The strip's height in dialog units.
    static constexpr int kHeightUnits = 44;
    static constexpr const char* kPianoHelpText =
        "The computer keys play the piano by their place on the keyboard:\n"
        "%1 on a US layout\n"
        "play C to G from the first marked key.\n"
        "F5 / F6: octave down / up\n"
        "F7 / F8: channel A down / up; Alt+F7 / Alt+F8: channel B\n"
        "Esc: all notes off\n"
        "The keys type instead while a menu or a text field has the keyboard.";

    KeyboardWindow(QWidget* parent, const MidiLink& link);

    void KeyPressed(int key);
    void KeyReleased(int key);
    // A computer key at hook index, moved by the octave offset: the key it
    // pressed, or kNoPianoKey.
    int HookKeyDown(int index);
    void ResetKeyboard();
    void SelectorPrevious(int slot);
    void SelectorNext(int slot);
    // F5 and F6: the octave offset down or up, and the marks with it.
    void LowerOctave();
    void RaiseOctave();

    KeyboardPlayer& Player() { return player_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void MakeKeys();
    void LayOutKeys();
    void MarkReach();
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
