#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/keyboard/KeyHookProcedure.h"
#include "core/keyboard/KeyboardPlayer.h"

namespace varnock {

// The piano-row keys that are down (by map position), each with the piano
// key its press reached, so that its release ends that very note whatever
// the octave offset, the channels or the Alt key say by then. A press of a
// key that is down is a repeat. Some platforms repeat a held key as a
// release and a press with one timestamp and do not mark them, so a release
// is held back until the next key event, or until no event waits, shows it
// was a real one.
class HeldKeys {
  public:
    // What one key event of the computer keyboard turns out to be.
    struct Event {
        KeyTransition transition = KeyTransition::FreshPress;
        // The piano key of a release held back before and certain now, let go first.
        int letGo = kNoPianoKey;
        // The release of a key that is down, held back: nothing more to do yet.
        bool heldBack = false;
    };

    Event Take(int position, KeyTransition transition, std::uint64_t time);
    // A fresh press of position that reached key.
    void Press(int position, int key);
    // No event waits: the piano key of the release held back, or kNoPianoKey.
    int EndHeldBackRelease();
    // The keys are lost to the hook: the piano keys of all keys down.
    std::vector<int> LetGoAll();
    bool IsDown(int position) const { return down_.contains(position); }

  private:
    struct HeldBackRelease {
        int position;
        std::uint64_t time;
    };

    std::map<int, int> down_; // position: piano key reached
    std::optional<HeldBackRelease> release_;
};

} // namespace varnock
