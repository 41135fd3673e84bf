/*
 * Decides what a hooked key event does, without acting on it or keeping state. Tab and F1 come
 * first, then the piano row, then the command keys, and the first match wins.
 */
#include "core/keyboard/KeyHookProcedure.h"

#include "core/keyboard/KeyboardPlayer.h"
#include "core/keyboard/PianoKeyMap.h"

namespace varnock {

namespace {

HookDecision Consumed(HookAction action) {
    return {.action = action, .consumed = true};
}

// Repeats and releases are swallowed too, so a held row key neither retriggers nor reaches the
// window.
HookDecision PianoRowKey(const HookKeyEvent& key, int position) {
    if (key.transition != KeyTransition::FreshPress) {
        return Consumed(HookAction::None);
    }
    return {.action = HookAction::PianoKeyDown,
            .consumed = true,
            .index = position + kPianoMapFirstKey};
}

HookDecision CommandKey(const HookKeyEvent& key) {
    const int slot = key.alt ? kChannelSlotB : kChannelSlotA;
    switch (key.virtualKey) {
    case VirtualKey::kEscape:
        // The window with the focus gets Escape as well, so a dialog still closes.
        return {.action = HookAction::ResetKeyboard, .consumed = false};
    case VirtualKey::kF5:
        return Consumed(HookAction::OctaveDown);
    case VirtualKey::kF6:
        return Consumed(HookAction::OctaveUp);
    case VirtualKey::kF7:
        return {.action = HookAction::SelectorPrevious, .consumed = true, .slot = slot};
    case VirtualKey::kF8:
        return {.action = HookAction::SelectorNext, .consumed = true, .slot = slot};
    default:
        return {};
    }
}

} // namespace

HookDecision DecideHookKey(const HookKeyEvent& key, std::uint32_t helpContext,
                           bool keyboardEnabled) {
    const bool fresh = key.transition == KeyTransition::FreshPress;
    // Tested before keyboardEnabled, so Tab and F1 work with the keyboard off. F1 without a help
    // context is consumed all the same.
    if (fresh && key.virtualKey == VirtualKey::kTab) {
        return {.action = HookAction::MoveFocus, .consumed = true, .backward = key.shift};
    }
    if (fresh && key.virtualKey == VirtualKey::kF1) {
        return Consumed(helpContext != 0 ? HookAction::OpenHelp : HookAction::None);
    }
    if (!keyboardEnabled) {
        return {};
    }
    // With Alt down a row key is not played and falls through to the command keys.
    if (!key.alt) {
        if (const int position = PianoMapPosition(key.scanCode); position >= 0) {
            return PianoRowKey(key, position);
        }
    }
    // Only releases stop here; repeats pass, so holding F5 or F6 keeps stepping the octave.
    if (key.transition == KeyTransition::Release) {
        return {};
    }
    return CommandKey(key);
}

} // namespace varnock
