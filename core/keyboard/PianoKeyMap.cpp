/*
 * Finds scan codes in the piano row and derives them from X11 key codes.
 */
#include "core/keyboard/PianoKeyMap.h"

#include <algorithm>

namespace varnock {

namespace {

constexpr std::uint32_t kXkbOffset = 8;

} // namespace

int PianoMapPosition(int scanCode) {
    const auto found = std::find(kPianoKeyMap.begin(), kPianoKeyMap.end(), scanCode);
    return found == kPianoKeyMap.end() ? -1 : static_cast<int>(found - kPianoKeyMap.begin());
}

int ScanCodeFromXkb(std::uint32_t keycode) {
    // Tested before subtracting, since an unsigned 3 - 8 would wrap.
    return keycode < kXkbOffset ? 0 : static_cast<int>(keycode - kXkbOffset);
}

} // namespace varnock
