#include <gtest/gtest.h>

#include <optional>

#include "core/keyboard/KeyboardSwitch.h"

namespace varnock {
namespace {

// A name edit and a file dialog over it give back their suspensions in either
// order; the piano plays again only after the last, and only while shown.
TEST(KeyboardSwitchTest, SuspensionsCountAndEndInAnyOrder) {
    for (const bool editFirst : {true, false}) {
        KeyboardSwitch keyboard;
        std::optional<KeyboardSuspension> edit(std::in_place, keyboard);
        std::optional<KeyboardSuspension> dialog(std::in_place, keyboard);
        (editFirst ? edit : dialog).reset();
        EXPECT_FALSE(keyboard.IsOn()) << editFirst;
        (editFirst ? dialog : edit).reset();
        EXPECT_TRUE(keyboard.IsOn()) << editFirst;
    }
}

TEST(KeyboardSwitchTest, HiddenStripStaysOffAfterASuspension) {
    KeyboardSwitch keyboard;
    {
        const KeyboardSuspension edit(keyboard);
        keyboard.SetShown(false);
        keyboard.SetShown(true);
        EXPECT_FALSE(keyboard.IsOn());
        keyboard.SetShown(false);
    }
    EXPECT_FALSE(keyboard.IsOn());
    keyboard.SetShown(true);
    EXPECT_TRUE(keyboard.IsOn());
}

// Told once each time the piano goes silent, not while it stays silent.
TEST(KeyboardSwitchTest, TellsWhenThePianoGoesSilent) {
    KeyboardSwitch keyboard;
    int told = 0;
    keyboard.OnTurnedOff([&told] { ++told; });
    {
        const KeyboardSuspension edit(keyboard);
        const KeyboardSuspension dialog(keyboard);
        keyboard.SetShown(false);
    }
    EXPECT_EQ(told, 1);
    keyboard.SetShown(true);
    keyboard.SetShown(false);
    EXPECT_EQ(told, 2);
    keyboard.OnTurnedOff({});
    keyboard.SetShown(true);
    keyboard.SetShown(false);
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace varnock
