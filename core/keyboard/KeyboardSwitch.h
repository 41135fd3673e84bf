#pragma once

#include <functional>

namespace varnock {

// Whether the computer-keyboard piano plays: while the keyboard strip is
// shown and no text-entry place holds it suspended. Each place takes a
// suspension of its own and gives back only that one, so a name edit and a
// file dialog opened over it may end in either order.
class KeyboardSwitch {
  public:
    bool IsOn() const { return shown_ && suspensions_ == 0; }
    void SetShown(bool shown);
    void Suspend();
    void Resume();
    // Called each time the piano goes silent, to let go of the notes held.
    void OnTurnedOff(std::function<void()> turnedOff);

  private:
    void TellIfTurnedOff(bool wasOn) const;

    bool shown_ = true;
    int suspensions_ = 0;
    std::function<void()> turnedOff_;
};

// Holds the piano suspended while it exists.
class KeyboardSuspension {
  public:
    explicit KeyboardSuspension(KeyboardSwitch& keyboard) : keyboard_(keyboard) {
        keyboard_.Suspend();
    }
    ~KeyboardSuspension() { keyboard_.Resume(); }
    KeyboardSuspension(const KeyboardSuspension&) = delete;
    KeyboardSuspension& operator=(const KeyboardSuspension&) = delete;

  private:
    KeyboardSwitch& keyboard_;
};

} // namespace varnock
