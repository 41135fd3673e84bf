#pragma once

#include <cstdint>

namespace varnock {

// Virtual keys the hook acts on, numbered as the classic platform numbers them.
namespace VirtualKey {
constexpr int kNone = 0;
constexpr int kTab = 0x09;
constexpr int kEscape = 0x1B;
constexpr int kF1 = 0x70;
constexpr int kF5 = 0x74;
constexpr int kF6 = 0x75;
constexpr int kF7 = 0x76;
constexpr int kF8 = 0x77;
} // namespace VirtualKey

enum class KeyTransition { FreshPress, Repeat, Release };

struct HookKeyEvent {
    int virtualKey = VirtualKey::kNone;
    int scanCode = 0; // PC set 1
    bool alt = false;
    bool shift = false;
    KeyTransition transition = KeyTransition::FreshPress;
};

enum class HookAction {
    None,
    MoveFocus, // backward when HookDecision::backward
    OpenHelp,
    PianoKeyDown, // index: the hook index of the piano key
    ResetKeyboard,
    OctaveDown,
    OctaveUp,
    SelectorPrevious, // slot
    SelectorNext,
};

struct HookDecision {
    HookAction action = HookAction::None;
    // true: no window receives the key.
    bool consumed = false;
    int index = 0;
    int slot = 0;
    bool backward = false;

    bool operator==(const HookDecision&) const = default;
};

// What the application's key hook does with one key event before any window
// sees it: F1 and Tab everywhere, and, while the piano keys are enabled, the
// piano row (by scan code, not with Alt), Escape and F5 to F8. The release
// of a piano-row key is consumed here; the record of the keys down ends the
// note its press began.
HookDecision DecideHookKey(const HookKeyEvent& key, std::uint32_t helpContext,
                           bool keyboardEnabled);

} // namespace varnock
