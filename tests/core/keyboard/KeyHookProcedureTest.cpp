/*
 * Pins down what the hook decides for a key: the action, whether the key is consumed, and the
 * piano key, selector slot or direction that goes with it. Each table row holds an event, the help
 * context and the enabled flag; the parameterized test hands them to DecideHookKey and compares
 * the decision as a whole. A separate test follows X11 key codes through ScanCodeFromXkb to
 * PianoMapPosition, where -1 means that the key is not on the map.
 */
#include <gtest/gtest.h>

#include "core/keyboard/KeyHookProcedure.h"
#include "core/keyboard/KeyboardPlayer.h"
#include "core/keyboard/PianoKeyMap.h"

namespace varnock {
namespace {

// X11 key codes run 8 above these scan codes: Q is 24 in the position test below and 16 here.
constexpr int kScanQ = 16;
constexpr int kScanA = 30;
constexpr int kScanRightBracket = 27;
// Stands for a topic that exists; with context 0, F1 is still consumed but opens nothing.
constexpr std::uint32_t kContext = 576;

using enum HookAction;
using enum KeyTransition;

struct HookCase {
    const char* name;
    HookKeyEvent key;
    bool enabled;
    std::uint32_t helpContext;
    HookDecision decision;
};

// Leaves the virtual key at its default, so the decision rests on the scan code and its map
// position.
HookKeyEvent Scan(int scanCode, KeyTransition transition = FreshPress, bool alt = false) {
    return {.scanCode = scanCode, .alt = alt, .transition = transition};
}

HookKeyEvent Virtual(int virtualKey, KeyTransition transition = FreshPress, bool alt = false,
                     bool shift = false) {
    return {.virtualKey = virtualKey, .alt = alt, .shift = shift, .transition = transition};
}

class HookProcedureTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookProcedureTest, DecidesActionAndConsumption) {
    const HookCase& c = GetParam();
    EXPECT_EQ(DecideHookKey(c.key, c.helpContext, c.enabled), c.decision);
}

// Q has map position 0 and reaches key 24; the right bracket has position 19 and reaches 24 + 19 =
// 43. Repeats and releases of a piano key are consumed without an action, while F5's release
// passes on and F6 acts on repeats too. Tab and F1 work even when the piano is disabled. Row names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, HookProcedureTest,
    ::testing::Values(
        HookCase{"QPress", Scan(kScanQ), true, 0, {PianoKeyDown, true, 24}},
        HookCase{"QRepeatConsumedSilently", Scan(kScanQ, Repeat), true, 0, {None, true}},
        HookCase{"QReleaseConsumed", Scan(kScanQ, Release), true, 0, {None, true}},
        HookCase{"RightBracketPress", Scan(kScanRightBracket), true, 0, {PianoKeyDown, true, 43}},
        HookCase{"AltQPassesOn", Scan(kScanQ, FreshPress, true), true, 0, {None, false}},
        HookCase{"UnmappedKeyPassesOn", Scan(kScanA), true, 0, {None, false}},
        HookCase{"QWhileDisabled", Scan(kScanQ), false, 0, {None, false}},
        HookCase{"F5", Virtual(VirtualKey::kF5), true, 0, {OctaveDown, true}},
        HookCase{"F6Repeat", Virtual(VirtualKey::kF6, Repeat), true, 0, {OctaveUp, true}},
        HookCase{"F5Release", Virtual(VirtualKey::kF5, Release), true, 0, {None, false}},
        HookCase{"F5WhileDisabled", Virtual(VirtualKey::kF5), false, 0, {None, false}},
        HookCase{"F7StepsA", Virtual(VirtualKey::kF7), true, 0, {SelectorPrevious, true, 0, 0}},
        HookCase{"AltF7StepsB",
                 Virtual(VirtualKey::kF7, FreshPress, true),
                 true,
                 0,
                 {SelectorPrevious, true, 0, 1}},
        HookCase{"F8StepsA", Virtual(VirtualKey::kF8), true, 0, {SelectorNext, true, 0, 0}},
        HookCase{"AltF8StepsB",
                 Virtual(VirtualKey::kF8, FreshPress, true),
                 true,
                 0,
                 {SelectorNext, true, 0, 1}},
        HookCase{"EscapeResetsAndPassesOn",
                 Virtual(VirtualKey::kEscape),
                 true,
                 0,
                 {ResetKeyboard, false}},
        HookCase{"EscapeWhileDisabled", Virtual(VirtualKey::kEscape), false, 0, {None, false}},
        HookCase{"TabForward", Virtual(VirtualKey::kTab), false, 0, {MoveFocus, true}},
        HookCase{"ShiftTabBackward",
                 Virtual(VirtualKey::kTab, FreshPress, false, true),
                 true,
                 0,
                 {MoveFocus, true, 0, 0, true}},
        HookCase{"TabRepeatPassesOn", Virtual(VirtualKey::kTab, Repeat), true, 0, {None, false}},
        HookCase{"F1OpensTopicWhileDisabled",
                 Virtual(VirtualKey::kF1),
                 false,
                 kContext,
                 {OpenHelp, true}},
        HookCase{"F1WithoutTopicConsumed", Virtual(VirtualKey::kF1), true, 0, {None, true}},
        HookCase{
            "F1ReleasePassesOn", Virtual(VirtualKey::kF1, Release), true, kContext, {None, false}}),
    [](const ::testing::TestParamInfo<HookCase>& test) { return test.param.name; });

// Positions as the map lays them out, by X11 key code of a US keyboard.
TEST(PianoKeyMapTest, XkbKeyCodesReachTheirPositions) {
    struct {
        std::uint32_t keycode;
        int position;
    } const cases[] = {{24, 0}, {11, 1}, {32, 14}, {21, 18}, {35, 19}, {38, -1}, {10, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PianoMapPosition(ScanCodeFromXkb(c.keycode)), c.position) << c.keycode;
    }
    // Taking 8 from code 0 would go below zero, so the result is 0, which has no position.
    EXPECT_EQ(ScanCodeFromXkb(0), 0);
    EXPECT_EQ(PianoMapPosition(0), -1);
}

} // namespace
} // namespace varnock
