#include "gui/keyboard/KeyboardWindow.h"

#include <QComboBox>
#include <QLabel>

#include "gui/keyboard/KeyboardScrollBar.h"
#include "gui/keyboard/PianoKey.h"
#include "gui/kit/DialogUnits.h"

namespace varnock {

namespace {

// Layout in dialog units.
constexpr int kKeysLeft = 104;
constexpr int kWhiteKeyWidth = 6;
constexpr int kWhiteKeyHeight = 28;
constexpr int kBlackKeyOffset = 4;
constexpr int kBlackKeyWidth = 4;
constexpr int kBlackKeyHeight = 16;
constexpr int kBarWidth = 70;
constexpr int kBarHeight = 12;
constexpr int kSelectorWidth = 24;
constexpr int kSelectorHeight = 12;
constexpr int kSelectorItems = 17; // "1" to "16", then off

} // namespace

KeyboardWindow::KeyboardWindow(QWidget* parent, const MidiLink& link)
    : QWidget(parent), player_(link) {
    MakeKeys();
    MakeBars();
    MakeSelectors();
    player_.SetUp();
}

void KeyboardWindow::MakeKeys() {
    const DialogUnits du(this);
    const auto touch = [this](int key, bool down) {
        if (down) {
            KeyPressed(key);
        } else {
            KeyReleased(key);
        }
    };
    int whiteX = kKeysLeft;
    for (int key = 0; key < kPianoKeyCount; ++key) {
        auto* pianoKey = new PianoKey(this, key, touch);
        pianoKey->setObjectName(QString::number(kFirstKeyId + key));
        if (PianoKey::IsBlack(key)) {
            pianoKey->setGeometry(du.Rect(whiteX - kWhiteKeyWidth + kBlackKeyOffset, 0,
                                          kBlackKeyWidth, kBlackKeyHeight));
        } else {
            pianoKey->setGeometry(du.Rect(whiteX, 0, kWhiteKeyWidth, kWhiteKeyHeight));
            whiteX += kWhiteKeyWidth;
        }
        keys_[static_cast<std::size_t>(key)] = pianoKey;
    }
    // Black keys lie over the white ones on either side.
    for (int key = 0; key < kPianoKeyCount; ++key) {
        if (PianoKey::IsBlack(key)) {
            keys_[static_cast<std::size_t>(key)]->raise();
        }
    }
}

void KeyboardWindow::MakeBars() {
    const DialogUnits du(this);
    const auto bar = [this, &du](int id, KeyboardBar kind, int maximum, int x, int y) {
        auto* made = new KeyboardScrollBar(
            this, id, maximum, player_.Value(kind),
            [this, kind](int code, int thumb) { return player_.Scroll(kind, code, thumb); });
        du.Place(made, x, y, kBarWidth, kBarHeight);
        return made;
    };
    Label(kModText, 2, 4, 20);
    modulationBar_ = bar(kModulationId, KeyboardBar::Modulation, kMaxModulation, 24, 2);
    Label(kPitchText, 2, 18, 20);
    pitchBar_ = bar(kPitchBendId, KeyboardBar::PitchBend, kMaxPitchBend, 24, 16);
    Label(kVolText, 330, 4, 20);
    bar(kVelocityId, KeyboardBar::Velocity, kMaxVelocity, 352, 2);
}

void KeyboardWindow::MakeSelectors() {
    const DialogUnits du(this);
    Label(kChannelsText, 330, 18, 40);
    const int ids[] = {kChannelAId, kChannelBId};
    const int xs[] = {372, 398};
    for (int slot : {kChannelSlotA, kChannelSlotB}) {
        auto* selector = new QComboBox(this);
        selector->setObjectName(QString::number(ids[slot]));
        for (int item = 1; item < kSelectorItems; ++item) {
            selector->addItem(QString::number(item));
        }
        selector->addItem(kOffText);
        selector->setCurrentIndex(player_.Channel(slot));
        du.Place(selector, xs[slot], 16, kSelectorWidth, kSelectorHeight);
        connect(selector, &QComboBox::currentIndexChanged, this,
                [this, slot](int index) { player_.SelectChannel(slot, index); });
        selectors_[static_cast<std::size_t>(slot)] = selector;
    }
}

void KeyboardWindow::Label(const char* text, int x, int y, int width) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    DialogUnits(this).Place(label, x, y, width, 8);
}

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
    return key;
}

void KeyboardWindow::ResetKeyboard() {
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

void KeyboardWindow::ShowChannel(int slot) {
    selectors_[static_cast<std::size_t>(slot)]->setCurrentIndex(player_.Channel(slot));
}

} // namespace varnock
