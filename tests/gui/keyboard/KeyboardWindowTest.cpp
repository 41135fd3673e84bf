/*
 * Runs the on-screen piano strip against a fake MIDI output and compares the channel messages it
 * sends with exact expected values. Apart from the set-up case, each test builds a Strip, acts on
 * the keys, scroll bars or channel selectors it finds by object name, and then calls Sent() for
 * what went out since the previous call. Because Sent() moves a marker forward, the order of
 * actions and Sent() calls is part of each test. Expected messages are packed into one integer by
 * Msg().
 */
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include "core/midi/MidiLink.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/keyboard/PianoKey.h"
#include "gui/widgets/DialogUnits.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

using Shorts = std::vector<std::uint32_t>;

// Packs a short MIDI message with the status in the lowest byte: Msg(0x90, 36, 100) gives
// 0x642490. Nothing is masked, so data bytes must already lie within 0 to 127.
constexpr std::uint32_t Msg(std::uint32_t status, std::uint32_t data1, std::uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}

// The strip alone on a fake output that records every channel message.
struct Strip {
    Strip() {
        // The output has to be open before the window is built, because building the window
        // already sends messages.
        OpenOutput(midi, ports.out, 0);
        window = std::make_unique<KeyboardWindow>(nullptr, link);
        window->resize(900, 80);
        window->show();
        // Discards the messages from set-up, so a test's first Sent() shows only what the test
        // itself caused.
        Sent();
    }
    // Returns the messages recorded since the last call and moves the marker to the end. A second
    // call with nothing in between returns an empty list.
    Shorts Sent() {
        Shorts sent(midi.ShortSent().begin() + static_cast<std::ptrdiff_t>(seen),
                    midi.ShortSent().end());
        seen = midi.ShortSent().size();
        return sent;
    }
    // Keys are numbered from 0 at the left and named from 101, so key 0 is "101" and key 60 is
    // "161". The result is null if there is no such child.
    PianoKey* Key(int key) const {
        return window->findChild<PianoKey*>(QString::number(101 + key));
    }
    QScrollBar* Bar(int id) const { return window->findChild<QScrollBar*>(QString::number(id)); }
    QComboBox* Selector(int id) const { return window->findChild<QComboBox*>(QString::number(id)); }

    // Declaration order matters: link is constructed from the four members above it, and window is
    // built on link. Destruction runs in reverse, so the window goes before the link it uses.
    FakeClock clock;
    FakeMidiSystem midi{clock};
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, midi, clock, prompter};
    std::unique_ptr<KeyboardWindow> window;
    std::size_t seen = 0;
};

// Finds where the style draws one part of a scroll bar, so that mouse events can hit the thumb or
// an arrow under whichever style is running. The option is filled by hand because QScrollBar's own
// initStyleOption is protected.
QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data supplies
// the rows for the slot it is named after.
class KeyboardWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void SetUpCentresTheBarsOnChannelOne() {
        FakeClock clock;
        FakeMidiSystem midi{clock};
        ScriptedPrompter prompter;
        MidiPorts ports;
        MidiLink link(ports, midi, clock, prompter);
        OpenOutput(midi, ports.out, 0);
        KeyboardWindow window(nullptr, link);
        // Pitch bend carries its low seven bits first, then its high seven: 0x40 * 128 + 0 = 8192,
        // the centre. The modulation message comes before it.
        QCOMPARE(midi.ShortSent(), (Shorts{Msg(0xB0, 1, 0), Msg(0xE0, 0, 0x40)}));
        QCOMPARE(window.findChild<QScrollBar*>("202")->value(), 8192);
        QCOMPARE(window.findChild<QScrollBar*>("203")->value(), 100);
        QComboBox* a = window.findChild<QComboBox*>("301");
        // Indexes 0 to 15 stand for channels 1 to 16, and index 16, shown as "-", switches the
        // slot off.
        QCOMPARE(a->count(), 17);
        QCOMPARE(a->itemText(0), QString("1"));
        QCOMPARE(a->itemText(16), QString("-"));
        QCOMPARE(a->currentIndex(), 0);
        QCOMPARE(window.findChild<QComboBox*>("302")->currentText(), QString("-"));
    }

    void KeysLieAsAPianoOfFiveOctaves() {
        Strip strip;
        // As wide as the main frame makes it: the keys share the whole width.
        const DialogUnits du(strip.window.get());
        strip.window->resize(du.Size(425, KeyboardWindow::kHeightUnits));
        int white = 0;
        int black = 0;
        for (int key = 0; key < 61; ++key) {
            PianoKey* pianoKey = strip.Key(key);
            QVERIFY(pianoKey);
            if (PianoKey::IsBlack(key)) {
                ++black;
                QVERIFY(pianoKey->width() >= du.X(7));
                // Over the boundary to the white key on its right, and on top of it.
                QVERIFY(pianoKey->geometry().intersects(strip.Key(key + 1)->geometry()));
                QCOMPARE(strip.window->childAt(pianoKey->geometry().center()), pianoKey);
                QVERIFY(pianoKey->height() < strip.Key(key - 1)->height());
            } else {
                ++white;
                QVERIFY(pianoKey->width() >= du.X(11));
                QVERIFY(strip.window->rect().contains(pianoKey->geometry()));
                QCOMPARE(PianoKey::Label(key),
                         key % 12 == 0 ? QString("C%1").arg(2 + key / 12) : QString());
                // Compares with the previous white key, stepping over a black one: for key 2 the
                // bool counts as 1, giving 2 - 1 - 1 = 0, while for key 5 it gives 4. Key 0 has no
                // left neighbour.
                if (key > 0) {
                    QVERIFY(pianoKey->x() > strip.Key(key - 1 - PianoKey::IsBlack(key - 1))->x());
                }
            }
        }
        // Five octaves of 7 white and 5 black keys, plus the closing C: 5 * 7 + 1 = 36 and 5 * 5 =
        // 25.
        QCOMPARE(white, 36);
        QCOMPARE(black, 25);
    }

    void ClickingAKeyPlaysItsNote() {
        Strip strip;
        PianoKey* leftmost = strip.Key(0);
        QTest::mousePress(leftmost, Qt::LeftButton);
        // Note on, channel 1, note 36 (0x24), velocity 100 (0x64). The release below is a note off
        // with velocity 0.
        QCOMPARE(strip.Sent(), Shorts{0x642490});
        QVERIFY(leftmost->IsPressed());
        QTest::mouseRelease(leftmost, Qt::LeftButton);
        QCOMPARE(strip.Sent(), Shorts{0x002480});
        QVERIFY(!leftmost->IsPressed());
        QTest::mouseClick(strip.Key(60), Qt::RightButton);
        QCOMPARE(strip.Sent(), Shorts{});
    }

    void TwoChannelsPlayInSlotOrder() {
        Strip strip;
        strip.Selector(301)->setCurrentIndex(1);
        strip.Selector(302)->setCurrentIndex(9);
        QCOMPARE(strip.Sent(), Shorts{}); // choosing a channel sends nothing
        QTest::mousePress(strip.Key(24), Qt::LeftButton);
        // Key 24 sounds note 36 + 24 = 60. The selector index goes straight into the low half of
        // the status byte, so indexes 1 and 9 give 0x91 and 0x99, slot A first.
        QCOMPARE(strip.Sent(), (Shorts{Msg(0x91, 60, 100), Msg(0x99, 60, 100)}));
        QTest::mouseRelease(strip.Key(24), Qt::LeftButton);
        QCOMPARE(strip.Sent(), (Shorts{Msg(0x81, 60, 0), Msg(0x89, 60, 0)}));
    }

    void BothSlotsOffStillDrawTheKeys() {
        Strip strip;
        // The second slot is already off after set-up, so this leaves no channel to play on.
        strip.Selector(301)->setCurrentIndex(16);
        QTest::mousePress(strip.Key(7), Qt::LeftButton);
        QVERIFY(strip.Key(7)->IsPressed());
        QTest::mouseRelease(strip.Key(7), Qt::LeftButton);
        QVERIFY(!strip.Key(7)->IsPressed());
        QCOMPARE(strip.Sent(), Shorts{});
    }

    void DraggingThePitchThumbSpringsBack() {
        Strip strip;
        QScrollBar* pitch = strip.Bar(202);
        const QPoint thumb = PartOf(pitch, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(pitch, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(pitch, QPoint(-200, thumb.y()));
        const Shorts dragged = strip.Sent();
        QVERIFY(!dragged.empty());
        // Only the last message is pinned down, because the drag may report positions on the way
        // to the left end.
        QCOMPARE(dragged.back(), Msg(0xE0, 0, 0));
        QTest::mouseRelease(pitch, Qt::LeftButton, {}, QPoint(-200, thumb.y()));
        // Let go, then end of scroll: both the centre.
        QCOMPARE(strip.Sent(), (Shorts{Msg(0xE0, 0, 0x40), Msg(0xE0, 0, 0x40)}));
        QCOMPARE(pitch->value(), 8192);
    }

    // One notch up bends down three steps (at the left end, nowhere), and the
    // bar comes back as from a thumb let go: the centre, then end of scroll.
    void TheWheelOverThePitchBarSpringsBack_data() {
        QTest::addColumn<bool>("fromLeftEnd");
        QTest::addColumn<std::uint32_t>("bent");
        // The centre less three steps is 8189, split into 8189 % 128 = 125 and 8189 / 128 = 63.
        QTest::newRow("from the centre") << false << Msg(0xE0, 8189 % 128, 8189 / 128);
        QTest::newRow("from the left end") << true << Msg(0xE0, 0, 0);
    }

    void TheWheelOverThePitchBarSpringsBack() {
        QFETCH(bool, fromLeftEnd);
        QFETCH(std::uint32_t, bent);
        Strip strip;
        QScrollBar* pitch = strip.Bar(202);
        if (fromLeftEnd) {
            // Parks the bar at 0 and drops the message that causes. The notch can then move it no
            // further, yet a bend of 0 is still expected before the spring back.
            pitch->triggerAction(QAbstractSlider::SliderToMinimum);
            strip.Sent();
        }
        const QPointF centre = QRectF(pitch->rect()).center();
        // An angle delta of 120 is one notch of an ordinary wheel.
        QWheelEvent notch(centre, pitch->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pitch, &notch);
        QCOMPARE(strip.Sent(), (Shorts{bent, Msg(0xE0, 0, 0x40), Msg(0xE0, 0, 0x40)}));
        QCOMPARE(pitch->value(), 8192);
    }

    // A key bends as long as it is held; let go, or the focus gone from the
    // bar, it springs back as from the mouse: the centre, then end of scroll.
    void KeysOnThePitchBarSpringBack_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("focusLeaves");
        QTest::addColumn<std::uint32_t>("bent");
        // The scroll bar's controls run inverted: Left is a line down.
        const std::uint32_t up = Msg(0xE0, 0, 0x40 + 2);
        QTest::newRow("Left") << int(Qt::Key_Left) << false << up;
        QTest::newRow("Right") << int(Qt::Key_Right) << false << Msg(0xE0, 0, 0x40 - 2);
        QTest::newRow("Left, then Tab away") << int(Qt::Key_Left) << true << up;
    }

    void KeysOnThePitchBarSpringBack() {
        QFETCH(int, key);
        QFETCH(bool, focusLeaves);
        QFETCH(std::uint32_t, bent);
        Strip strip;
        QScrollBar* pitch = strip.Bar(202);
        pitch->setFocus();
        QTest::keyPress(pitch, static_cast<Qt::Key>(key));
        QCOMPARE(strip.Sent(), Shorts{bent});
        QVERIFY(pitch->value() != 8192);
        if (focusLeaves) {
            // The event is sent directly, so the test does not rely on the window system really
            // moving the focus.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(pitch, &out);
        } else {
            QTest::keyRelease(pitch, static_cast<Qt::Key>(key));
        }
        QCOMPARE(strip.Sent(), (Shorts{Msg(0xE0, 0, 0x40), Msg(0xE0, 0, 0x40)}));
        QCOMPARE(pitch->value(), 8192);
        // Once back, a focus change or a key that moved nothing sends nothing more.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(pitch, &out);
        QTest::keyClick(pitch, Qt::Key_A);
        QCOMPARE(strip.Sent(), Shorts{});
    }

    void ArrowClickSendsTheStepAndTheEndOfScroll() {
        Strip strip;
        QScrollBar* mod = strip.Bar(201);
        QTest::mouseClick(mod, Qt::LeftButton, {},
                          PartOf(mod, QStyle::SC_ScrollBarAddLine).center());
        // The click sends the new value 5 once for the step and again for the end of scroll.
        QCOMPARE(strip.Sent(), (Shorts{Msg(0xB0, 1, 5), Msg(0xB0, 1, 5)}));
        QCOMPARE(mod->value(), 5);
        mod->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(strip.Sent(), Shorts{Msg(0xB0, 1, 127)});
        // The bar is already at its maximum, but the action still sends 127 again: sending follows
        // the action, not a change of value.
        mod->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(strip.Sent(), Shorts{Msg(0xB0, 1, 127)});
        QCOMPARE(mod->value(), 127);
    }

    void VelocityBarKeepsItsFloor() {
        Strip strip;
        QScrollBar* vol = strip.Bar(203);
        vol->setSliderDown(true);
        vol->setSliderPosition(125);
        vol->setSliderDown(false);
        // A page up from 125 ends at 127, the largest value a MIDI data byte can hold.
        vol->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(vol->value(), 127);
        vol->setSliderDown(true);
        vol->setSliderPosition(3);
        // The floor of 20 applies while the thumb is still held, not only once it is let go.
        QCOMPARE(vol->sliderPosition(), 20);
        vol->setSliderDown(false);
        QCOMPARE(vol->value(), 20);
        // Moving this bar sends nothing by itself; its value shows up as the velocity of the next
        // note on.
        QCOMPARE(strip.Sent(), Shorts{});
        QTest::mouseClick(strip.Key(0), Qt::LeftButton);
        QCOMPARE(strip.Sent(), (Shorts{Msg(0x90, 36, 20), Msg(0x80, 36, 0)}));
    }

    void SelectorsStepWithinTheirItems() {
        Strip strip;
        // Stepping stops at both ends rather than wrapping: slot A stays at index 0, and slot B
        // stays at 16.
        strip.window->SelectorPrevious(kChannelSlotA);
        QCOMPARE(strip.Selector(301)->currentIndex(), 0);
        strip.window->SelectorNext(kChannelSlotB);
        QCOMPARE(strip.Selector(302)->currentIndex(), 16);
        strip.window->SelectorPrevious(kChannelSlotB);
        QCOMPARE(strip.Selector(302)->currentText(), QString("16"));
        QTest::mousePress(strip.Key(0), Qt::LeftButton);
        // Slot B now stands at index 15, channel 16, hence the status 0x9F after slot A's 0x90.
        QCOMPARE(strip.Sent(), (Shorts{Msg(0x90, 36, 100), Msg(0x9F, 36, 100)}));
    }

    void ResetReleasesEveryKeyAndRestsTheBars() {
        Strip strip;
        QTest::mousePress(strip.Key(3), Qt::LeftButton);
        QTest::mousePress(strip.Key(40), Qt::LeftButton);
        strip.Bar(201)->triggerAction(QAbstractSlider::SliderToMaximum);
        strip.Bar(202)->triggerAction(QAbstractSlider::SliderToMinimum);
        // Drops what the presses and bar moves sent, so the count below belongs to the reset
        // alone.
        strip.Sent();
        strip.window->ResetKeyboard();
        const Shorts sent = strip.Sent();
        // Two controller messages for each of the 16 channels, then a note off for all 61 keys,
        // held or not. The total leaves no room for extra messages from the bars returning to
        // rest. A failed QCOMPARE leaves the test, which also guards the indexing below.
        QCOMPARE(sent.size(), std::size_t{32 + 61});
        QCOMPARE(sent.front(), Msg(0xB0, 0x7B, 0));
        QCOMPARE(sent[31], Msg(0xBF, 0x79, 0));
        QCOMPARE(sent.back(), Msg(0x80, 96, 0));
        QVERIFY(!strip.Key(3)->IsPressed());
        QVERIFY(!strip.Key(40)->IsPressed());
        QCOMPARE(strip.Bar(201)->value(), 0);
        QCOMPARE(strip.Bar(202)->value(), 8192);
    }

    void HookKeysFollowTheOctaveOffset() {
        Strip strip;
        strip.window->Player().RaiseOctave();
        strip.window->Player().RaiseOctave();
        // Two octaves up add 24, so 36 lands on key 60, the last one. The next, 37, would be key
        // 61, so it returns -1 and sends nothing.
        QCOMPARE(strip.window->HookKeyDown(24 + 12), 60);
        QVERIFY(strip.Key(60)->IsPressed());
        QCOMPARE(strip.window->HookKeyDown(24 + 13), -1);
        QCOMPARE(strip.Sent(), Shorts{Msg(0x90, 96, 100)});
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(KeyboardWindowTest)
#include "KeyboardWindowTest.moc"
