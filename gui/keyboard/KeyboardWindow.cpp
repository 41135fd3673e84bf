/*
 * Builds the piano strip and keeps its widgets in step with player_, which holds the playing
 * state. Mouse touches and hooked computer keys meet in KeyPressed, which tells the player first
 * and then lights the key. Bars and selectors hand the user's changes straight to the player; a
 * change that starts in a method here goes to the player first and is then read back into the
 * widgets. The keys get their geometry from resizeEvent, while the row above them is placed once,
 * at construction.
 */
#include "gui/keyboard/KeyboardWindow.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

#include "core/keyboard/PianoKeyMap.h"

#include "gui/keyboard/KeyboardScrollBar.h"
#include "gui/keyboard/PianoKey.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

// Layout in dialog units; the keys' geometry keeps the proportions of a
// 6 by 28 white key with a 4 by 16 black one over its right edge.
constexpr int kKeysTop = 16;
constexpr int kKeysMargin = 2;
constexpr int kKeysHeight = 28;
// Offset and width are fractions of a white key's width: a black key covers 0.667 to 1.333 of the
// white key before it, so it is centred on the edge that two white keys share.
constexpr double kBlackKeyOffset = 4.0 / 6;
constexpr double kBlackKeyWidth = 4.0 / 6;
constexpr double kBlackKeyHeight = 16.0 / 28;
// Five octaves of 7 white keys and the closing C: 5 * 7 + 1 = 36. LayOutKeys divides the width by
// this, so it must equal the number of keys that IsBlack turns down.
constexpr int kWhiteKeyCount = 36;
constexpr int kBarWidth = 70;
constexpr int kBarHeight = 12;
constexpr int kBarsTop = 2;
constexpr int kLabelsTop = 4;
constexpr int kSelectorWidth = 24;
constexpr int kSelectorHeight = 12;
constexpr int kSelectorItems = 17; // "1" to "16", then off
// What a screen reader says for the bars and lists, whose labels are short.
constexpr const char* kBarNames[] = {"Modulation", "Pitch bend", "Velocity"};
constexpr const char* kSelectorNames[] = {"First channel", "Second channel"};

} // namespace

KeyboardWindow::KeyboardWindow(QWidget* parent, const MidiLink& link)
    : QWidget(parent), player_(link) {
    MakeKeys();
    MakeBars();
    MakeSelectors();
    // The widgets read the player's values while they are made and are not refreshed after SetUp,
    // so a value changed there would not show.
    player_.SetUp();
}

void KeyboardWindow::MakeKeys() {
    const auto touch = [this](int key, bool down) {
        if (down) {
            KeyPressed(key);
        } else {
            KeyReleased(key);
        }
    };
    const QString help = QString::fromLatin1(kPianoHelpText).arg(kPianoRowOnUsLayout);
    for (int key = 0; key < kPianoKeyCount; ++key) {
        auto* pianoKey = new PianoKey(this, key, touch);
        pianoKey->setObjectName(QString::number(kFirstKeyId + key));
        pianoKey->setToolTip(help);
        keys_[static_cast<std::size_t>(key)] = pianoKey;
    }
    // Black keys lie over the white ones on either side.
    for (int key = 0; key < kPianoKeyCount; ++key) {
        // This needs a second pass: a new child widget is stacked above its older siblings, so key
        // 1 raised in the loop above would be covered again by key 2.
        if (PianoKey::IsBlack(key)) {
            keys_[static_cast<std::size_t>(key)]->raise();
        }
    }
    MarkReach();
}

void KeyboardWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutKeys();
}

// The white keys share the strip's width, less a margin at either end.
void KeyboardWindow::LayOutKeys() {
    const DialogUnits du(this);
    const int left = du.X(kKeysMargin);
    const int top = du.Y(kKeysTop);
    const int height = du.Y(kKeysHeight);
    // The lower limit of 36 pixels keeps each white key at least one pixel wide in a very narrow
    // strip. A width of 800 with margins of 4 gives 792 / 36 = 22.
    const double white = double(std::max(width() - 2 * left, kWhiteKeyCount)) / kWhiteKeyCount;
    // Edges are rounded, not widths, so neighbours meet without gaps and no error adds up. At 22.5
    // pixels a key the edges fall on 0, 23 and 45, which makes widths of 23 and 22.
    const auto at = [left](double x) { return left + static_cast<int>(std::lround(x)); };
    int whites = 0;
    for (int key = 0; key < kPianoKeyCount; ++key) {
        PianoKey* pianoKey = keys_[static_cast<std::size_t>(key)];
        if (PianoKey::IsBlack(key)) {
            // whites counts the white keys already placed, so the one to the left has index whites
            // - 1. For key 1 at 22.5 pixels a key, x is 0.667 * 22.5 = 15 and the key ends at 30.
            const double x = (whites - 1 + kBlackKeyOffset) * white;
            pianoKey->setGeometry(at(x), top, at(x + kBlackKeyWidth * white) - at(x),
                                  static_cast<int>(std::lround(height * kBlackKeyHeight)));
        } else {
            pianoKey->setGeometry(at(whites * white), top,
                                  at((whites + 1) * white) - at(whites * white), height);
            ++whites;
        }
    }
}

// Asks the player about each mapped computer key, so the marks use the same octave offset as
// HookKeyDown. The table starts out all false, which takes the mark off keys that have gone out of
// reach.
void KeyboardWindow::MarkReach() {
    std::array<bool, kPianoKeyCount> reached{};
    for (std::size_t position = 0; position < kPianoKeyMap.size(); ++position) {
        const int key = player_.HookKey(static_cast<int>(position) + kPianoMapFirstKey);
        if (key != kNoPianoKey) {
            reached[static_cast<std::size_t>(key)] = true;
        }
    }
    for (int key = 0; key < kPianoKeyCount; ++key) {
        keys_[static_cast<std::size_t>(key)]->SetReached(reached[static_cast<std::size_t>(key)]);
    }
}

void KeyboardWindow::MakeBars() {
    const DialogUnits du(this);
    const auto bar = [this, &du](int id, KeyboardBar kind, int maximum, int x) {
        auto* made = new KeyboardScrollBar(
            this, id, maximum, player_.Value(kind),
            [this, kind](int code, int thumb) { return player_.Scroll(kind, code, thumb); });
        du.Place(made, x, kBarsTop, kBarWidth, kBarHeight);
        // The enumerator's value is the index into kBarNames, so both must keep the same order.
        made->setAccessibleName(QString::fromLatin1(kBarNames[static_cast<int>(kind)]));
        return made;
    };
    Label(kModText, 2, kLabelsTop, 20);
    modulationBar_ = bar(kModulationId, KeyboardBar::Modulation, kMaxModulation, 24);
    Label(kPitchText, 106, kLabelsTop, 22);
    pitchBar_ = bar(kPitchBendId, KeyboardBar::PitchBend, kMaxPitchBend, 130);
    Label(kVolText, 212, kLabelsTop, 18);
    // The velocity bar is not kept in a member, because ResetKeyboard sets only the other two.
    bar(kVelocityId, KeyboardBar::Velocity, kMaxVelocity, 234);
}

void KeyboardWindow::MakeSelectors() {
    const DialogUnits du(this);
    Label(kChannelsText, 316, kLabelsTop, 40);
    const int ids[] = {kChannelAId, kChannelBId};
    const int xs[] = {360, 388};
    // The slot indexes ids, xs, kSelectorNames and selectors_, so the two slots must be 0 and 1.
    for (int slot : {kChannelSlotA, kChannelSlotB}) {
        auto* selector = new QComboBox(this);
        selector->setObjectName(QString::number(ids[slot]));
        selector->setAccessibleName(QString::fromLatin1(kSelectorNames[slot]));
        // Item "1" has index 0, "16" has index 15 and off has index 16. The player takes and
        // returns these indexes, not the numbers shown.
        for (int item = 1; item < kSelectorItems; ++item) {
            selector->addItem(QString::number(item));
        }
        selector->addItem(kOffText);
        selector->setCurrentIndex(player_.Channel(slot));
        du.Place(selector, xs[slot], kBarsTop, kSelectorWidth, kSelectorHeight);
        // Connected last, because adding the first item and setting the index both change the
        // current index, which would call SelectChannel during construction.
        connect(selector, &QComboBox::currentIndexChanged, this,
                [this, slot](int index) { player_.SelectChannel(slot, index); });
        selectors_[static_cast<std::size_t>(slot)] = selector;
    }
}

void KeyboardWindow::Label(const char* text, int x, int y, int width) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    // Eight vertical units are one character height, enough for a single line of text.
    DialogUnits(this).Place(label, x, y, width, 8);
}

// The key indexes keys_ unchecked, so it must lie between 0 and kPianoKeyCount - 1.
void KeyboardWindow::KeyPressed(int key) {
    player_.KeyPressed(key);
    keys_[static_cast<std::size_t>(key)]->SetPressed(true);
}

void KeyboardWindow::KeyReleased(int key) {
    player_.KeyReleased(key);
    keys_[static_cast<std::size_t>(key)]->SetPressed(false);
}

int KeyboardWindow::HookKeyDown(int index) {
    const int key = player_.HookKey(index);
    if (key != kNoPianoKey) {
        KeyPressed(key);
    }
    // With the key returned, a caller can release that same key later even if the octave offset
    // has moved meanwhile; mapping the index again could give another one.
    return key;
}

void KeyboardWindow::ResetKeyboard() {
    // The reset comes first, since the bars are set from the values the player holds afterwards.
    player_.ResetKeyboard();
    modulationBar_->setValue(player_.Value(KeyboardBar::Modulation));
    pitchBar_->setValue(player_.Value(KeyboardBar::PitchBend));
    for (PianoKey* key : keys_) {
        key->SetPressed(false);
    }
}

void KeyboardWindow::SelectorPrevious(int slot) {
    player_.SelectorPrevious(slot);
    ShowChannel(slot);
}

void KeyboardWindow::SelectorNext(int slot) {
    player_.SelectorNext(slot);
    ShowChannel(slot);
}

void KeyboardWindow::LowerOctave() {
    player_.LowerOctave();
    // The marks depend on the new offset, so they are worked out after the player has moved it.
    MarkReach();
}

void KeyboardWindow::RaiseOctave() {
    player_.RaiseOctave();
    MarkReach();
}

void KeyboardWindow::ShowChannel(int slot) {
    // A changed index also fires the selector's signal, so SelectChannel runs again with the
    // channel the player already has.
    selectors_[static_cast<std::size_t>(slot)]->setCurrentIndex(player_.Channel(slot));
}

} // namespace varnock
