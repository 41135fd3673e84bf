#include <gtest/gtest.h>

#include "core/keyboard/HeldKeys.h"

namespace varnock {
namespace {

using enum KeyTransition;

constexpr int kQ = 0; // map positions
constexpr int kW = 2;

// A press, as the hook records it once the press has played key.
HeldKeys::Event Pressed(HeldKeys& held, int position, std::uint64_t time, int key) {
    const HeldKeys::Event event = held.Take(position, FreshPress, time);
    if (event.transition == FreshPress) {
        held.Press(position, key);
    }
    return event;
}

TEST(HeldKeysTest, APressOfAKeyThatIsDownIsARepeat) {
    HeldKeys held;
    EXPECT_EQ(Pressed(held, kQ, 10, 24).transition, FreshPress);
    EXPECT_EQ(Pressed(held, kQ, 20, 24).transition, Repeat);
    EXPECT_EQ(Pressed(held, kW, 30, 26).transition, FreshPress);
}

// A release followed by a press of the same key at the same time is a
// repeat: the key never went up.
TEST(HeldKeysTest, AReleaseAndPressAtOneTimeIsARepeat) {
    HeldKeys held;
    Pressed(held, kQ, 10, 24);
    for (const std::uint64_t time : {50, 90}) {
        const HeldKeys::Event release = held.Take(kQ, Release, time);
        EXPECT_TRUE(release.heldBack);
        EXPECT_EQ(release.letGo, kNoPianoKey);
        const HeldKeys::Event press = held.Take(kQ, FreshPress, time);
        EXPECT_EQ(press.transition, Repeat);
        EXPECT_EQ(press.letGo, kNoPianoKey);
        EXPECT_TRUE(held.IsDown(kQ));
    }
    EXPECT_EQ(held.EndHeldBackRelease(), kNoPianoKey);
}

// The release held back ends the note it began with as soon as anything
// else happens, or when no event waits.
TEST(HeldKeysTest, AReleaseHeldBackEndsAtTheNextEventOrWhenNoneWaits) {
    struct Next {
        const char* name;
        int position;
        KeyTransition transition;
        std::uint64_t time;
        KeyTransition seenAs;
    } const cases[] = {{"same key later", kQ, FreshPress, 60, FreshPress},
                       {"other key at once", kW, FreshPress, 50, FreshPress},
                       {"other key's release", kW, Release, 60, Release},
                       {"key off the row", -1, FreshPress, 50, FreshPress}};
    for (const Next& next : cases) {
        HeldKeys held;
        Pressed(held, kQ, 10, 36);
        ASSERT_TRUE(held.Take(kQ, Release, 50).heldBack) << next.name;
        const HeldKeys::Event event = held.Take(next.position, next.transition, next.time);
        EXPECT_EQ(event.letGo, 36) << next.name;
        EXPECT_EQ(event.transition, next.seenAs) << next.name;
        EXPECT_FALSE(event.heldBack) << next.name;
        EXPECT_FALSE(held.IsDown(kQ)) << next.name;
    }
    HeldKeys held;
    Pressed(held, kQ, 10, 36);
    held.Take(kQ, Release, 50);
    EXPECT_EQ(held.EndHeldBackRelease(), 36);
    EXPECT_EQ(held.EndHeldBackRelease(), kNoPianoKey);
    EXPECT_FALSE(held.IsDown(kQ));
}

// Keys not down pass through as they came; only their own release is held.
TEST(HeldKeysTest, KeysNotDownPassThrough) {
    HeldKeys held;
    const HeldKeys::Event release = held.Take(kQ, Release, 10);
    EXPECT_EQ(release.transition, Release);
    EXPECT_FALSE(release.heldBack);
    EXPECT_EQ(held.Take(-1, FreshPress, 10).transition, FreshPress);
    EXPECT_EQ(held.Take(kQ, Repeat, 20).transition, Repeat);
}

// Letting go of everything returns the keys the presses reached, a release
// held back among them, and a key beyond the keyboard (none) not at all.
TEST(HeldKeysTest, LetGoAllReturnsEveryKeyReached) {
    HeldKeys held;
    Pressed(held, kQ, 10, 48);
    Pressed(held, kW, 20, kNoPianoKey);
    Pressed(held, 5, 30, 53);
    held.Take(5, Release, 40);
    EXPECT_EQ(held.LetGoAll(), (std::vector<int>{48, 53}));
    EXPECT_TRUE(held.LetGoAll().empty());
    EXPECT_EQ(held.EndHeldBackRelease(), kNoPianoKey);
    EXPECT_EQ(Pressed(held, kQ, 50, 48).transition, FreshPress);
}

} // namespace
} // namespace varnock
