/*
 * Sorts key events into fresh presses, repeats and releases, with one release at most held back in
 * release_ while its key stays in down_. After a fresh press the caller must call Press, or the
 * key's release will not be recognised.
 */
#include "core/keyboard/HeldKeys.h"

namespace varnock {

HeldKeys::Event HeldKeys::Take(int position, KeyTransition transition, std::uint64_t time) {
    if (transition == KeyTransition::FreshPress && release_ && release_->position == position &&
        release_->time == time) {
        release_.reset();
        return {.transition = KeyTransition::Repeat};
    }
    // Ends the older release before IsDown is asked below. After a release at time 500, a press of
    // that key at 500 was a repeat above; at 501 it lets the old note go and stays fresh.
    Event event{.transition = transition, .letGo = EndHeldBackRelease()};
    if (transition == KeyTransition::Release && IsDown(position)) {
        release_ = HeldBackRelease{position, time};
        event.heldBack = true;
    } else if (transition == KeyTransition::FreshPress && IsDown(position)) {
        event.transition = KeyTransition::Repeat;
    }
    return event;
}

void HeldKeys::Press(int position, int key) {
    down_[position] = key;
}

int HeldKeys::EndHeldBackRelease() {
    if (!release_) {
        return kNoPianoKey;
    }
    const auto found = down_.find(release_->position);
    release_.reset();
    if (found == down_.end()) {
        return kNoPianoKey;
    }
    const int key = found->second;
    down_.erase(found);
    return key;
}

std::vector<int> HeldKeys::LetGoAll() {
    std::vector<int> keys;
    for (const auto& [position, key] : down_) {
        if (key != kNoPianoKey) {
            keys.push_back(key);
        }
    }
    down_.clear();
    release_.reset();
    return keys;
}

} // namespace varnock
