/*
 * Compares the state before and after a change, so that the callback runs only when on becomes
 * off.
 */
#include "core/keyboard/KeyboardSwitch.h"

#include <utility>

namespace varnock {

void KeyboardSwitch::SetShown(bool shown) {
    const bool wasOn = IsOn();
    shown_ = shown;
    TellIfTurnedOff(wasOn);
}

void KeyboardSwitch::Suspend() {
    const bool wasOn = IsOn();
    ++suspensions_;
    TellIfTurnedOff(wasOn);
}

void KeyboardSwitch::Resume() {
    --suspensions_;
}

void KeyboardSwitch::OnTurnedOff(std::function<void()> turnedOff) {
    turnedOff_ = std::move(turnedOff);
}

void KeyboardSwitch::TellIfTurnedOff(bool wasOn) const {
    // A second suspension finds wasOn already false and calls nothing.
    if (wasOn && !IsOn() && turnedOff_) {
        turnedOff_();
    }
}

} // namespace varnock
