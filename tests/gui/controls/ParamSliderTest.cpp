/*
 * Checks how a scroll-bar slider ties a stored byte, the instrument and a text display together. A
 * user action stores the byte first, then sends one data set, then updates the text, and a
 * partial's slider finally raises its own signal; refreshing and rebinding move the slider without
 * sending. Sliders run from 0 to maximum minus minimum, and an inverted one counts the byte down
 * from that end. The tests act through triggerAction or real mouse events and read the result from
 * the byte, the rig's message log and the display.
 */
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include "gui/controls/ParamSlider.h"
#include "gui/controls/ValueStatic.h"
#include "gui/toneedit/PartialSlider.h"
#include "tests/support/gui/EditorRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Goes with systemArea[33], as 0x21 is 33. The control takes address and byte separately, so a
// test has to keep the two in step.
constexpr SynthAddress kAddress = 0x100021;

// What the display and the image held at the moment each message left.
struct SendWitness {
    std::vector<std::uint8_t> byteAtSend;
    std::vector<QString> textAtSend;
};

// Wraps the rig's hook and records before passing the message on. The old hook is copied because
// capturing it by reference would make the new one call itself; an empty hook is skipped. The
// byte, the display and the record are held by reference and must live for as long as messages can
// be sent.
void Watch(EditorRig& rig, const std::uint8_t& byte, const QLabel& display, SendWitness& seen) {
    auto forward = rig.midi.onLongSent;
    rig.midi.onLongSent = [forward, &byte, &display, &seen](const Bytes& message) {
        seen.byteAtSend.push_back(byte);
        seen.textAtSend.push_back(display.text());
        if (forward) {
            forward(message);
        }
    };
}

// Stands for the tone edit window: what a partial slider told it.
struct SliderMoves {
    // The lambda captures this object, so it has to outlive the slider; the test declares it
    // before the slider.
    void Listen(PartialSlider& slider) {
        QObject::connect(&slider, &PartialSlider::Moved, [this](int p, std::uint8_t b) {
            calls.push_back({p, b});
        });
    }
    // The defaulted comparison lets QCOMPARE compare whole lists of calls, covering count, order
    // and content in one check.
    struct Call {
        int partial;
        int byte;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

// The option is filled by hand because QScrollBar's initStyleOption is protected. Its fields must
// match the bar, as the style works out the thumb from range, page step and position. It uses
// sliderPosition, so the result also holds during a drag.
QPoint ThumbCentre(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()
        ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar)
        .center();
}

// Delivers the event at once, so the slider has reacted when this returns. The caller passes the
// buttons held after the event, which is none for a release.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// Qt Test runs these slots in order and calls the _data slot to fill the table for its namesake.
class ParamSliderTest : public QObject {
    Q_OBJECT

  private slots:
    void EachNotificationStoresSendsOneDataSetThenShows_data();
    void EachNotificationStoresSendsOneDataSetThenShows();
    void ThumbDragSendsEveryPositionAndTheReleaseOnceMore();
    void RefreshAndSetUpSendNothing();
    void AByteBeyondTheRangePutsTheThumbAtTheLargestEnd();
    void RebindAndReconfigureMoveTheSliderToAnotherByte();
    void SetStoredValueSendsWithoutInversion();
    void ASliderWithoutDisplayStoresAndSendsAlike();
    void PartialSliderTellsTheToneWindowAfterTheSend();
};

// start and stored are raw bytes, while text is the byte plus the minimum: with -24 to 24, byte 48
// shows 24. In inverted rows the slider value is the range less the byte: byte 50 of 100 sits at
// 50, page up moves it to 40, and 60 is stored.
void ParamSliderTest::EachNotificationStoresSendsOneDataSetThenShows_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("text");

    using A = QAbstractSlider;
    QTest::newRow("line down") << 0 << 127 << 10 << false << 10 << int(A::SliderSingleStepAdd) << 11
                               << "11";
    // The value does not change here, so Qt emits no valueChanged. The send has to hang on the
    // action itself, or this row would send nothing.
    QTest::newRow("line up at 0 sends 0 again")
        << 0 << 127 << 10 << false << 0 << int(A::SliderSingleStepSub) << 0 << "0";
    QTest::newRow("line down at the end sends it again")
        << 0 << 7 << 1 << false << 7 << int(A::SliderSingleStepAdd) << 7 << "7";
    QTest::newRow("page down") << 0 << 61 << 12 << false << 3 << int(A::SliderPageStepAdd) << 15
                               << "15";
    QTest::newRow("page up clamps at 0")
        << 0 << 100 << 10 << false << 4 << int(A::SliderPageStepSub) << 0 << "0";
    QTest::newRow("bottom") << 0 << 32 << 1 << false << 5 << int(A::SliderToMaximum) << 32 << "32";
    QTest::newRow("top") << 0 << 32 << 1 << false << 5 << int(A::SliderToMinimum) << 0 << "0";
    QTest::newRow("minimum only offsets the text: 0 shows -24")
        << -24 << 24 << 2 << false << 1 << int(A::SliderSingleStepSub) << 0 << "-24";
    QTest::newRow("24 shows 0") << -24 << 24 << 2 << false << 23 << int(A::SliderSingleStepAdd)
                                << 24 << "0";
    QTest::newRow("48 shows 24") << -24 << 24 << 2 << false << 47 << int(A::SliderSingleStepAdd)
                                 << 48 << "24";
    QTest::newRow("inverted: the top end is the largest value")
        << 0 << 100 << 10 << true << 40 << int(A::SliderToMinimum) << 100 << "100";
    // Byte 100 puts the thumb at slider value 0; a step down makes it 1, and 100 - 1 = 99 is
    // stored.
    QTest::newRow("inverted: line down from the top stores 99")
        << 0 << 100 << 10 << true << 100 << int(A::SliderSingleStepAdd) << 99 << "99";
    QTest::newRow("inverted: page up raises the value")
        << 0 << 100 << 10 << true << 50 << int(A::SliderPageStepSub) << 60 << "60";
    QTest::newRow("inverted: bottom is 0")
        << 0 << 100 << 10 << true << 50 << int(A::SliderToMaximum) << 0 << "0";
}

void ParamSliderTest::EachNotificationStoresSendsOneDataSetThenShows() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(bool, inverted);
    QFETCH(int, start);
    QFETCH(int, action);
    QFETCH(int, stored);
    QFETCH(QString, text);

    EditorRig rig;
    std::uint8_t& byte = rig.memory.systemArea[33];
    byte = static_cast<std::uint8_t>(start);
    NumberStatic display(&rig.frame, 200, minimum);
    // The display gets its byte before the slider is built, so the text read into before is
    // already the one for the starting byte.
    display.SetByte(&byte);
    ParamSlider slider(&rig.frame, 100, rig.link, kAddress, &byte,
                       {minimum, maximum, 1, pageStep, inverted}, &display, Qt::Vertical);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), maximum - minimum);
    QCOMPARE(slider.pageStep(), pageStep);
    QVERIFY(rig.TakeSent().empty());
    // Kept to prove the order: the display must still show this text at the moment the message
    // leaves.
    const QString before = display.text();
    SendWitness seen;
    Watch(rig, byte, display, seen);

    // The column holds an int, so the action is cast back. triggerAction follows the path of a key
    // press or arrow click without needing a visible window.
    slider.triggerAction(static_cast<QAbstractSlider::SliderAction>(action));

    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QVERIFY(sent[0].wellFormed);
    QCOMPARE(sent[0].address, kAddress);
    QCOMPARE(sent[0].data, Bytes{static_cast<std::uint8_t>(stored)});
    QCOMPARE(int(byte), stored);
    QCOMPARE(int(rig.InstrumentByte(kAddress)), stored);
    QCOMPARE(display.text(), text);
    // An inverted slider is mirrored: stored 99 of 100 means slider value 1.
    QCOMPARE(slider.value(), inverted ? maximum - minimum - stored : stored);
    // Stored before the send, shown after it.
    QCOMPARE(int(seen.byteAtSend.at(0)), stored);
    // This tells the order apart in rows where the text changes; where 0 is sent again, the old
    // and the new text are the same.
    QCOMPARE(seen.textAtSend.at(0), before);
}

// A drag sends at each new position instead of waiting for the release, and the release repeats
// the final value: five messages for 1 to 5, then one more with 5.
void ParamSliderTest::ThumbDragSendsEveryPositionAndTheReleaseOnceMore() {
    EditorRig rig;
    std::uint8_t& byte = rig.memory.systemArea[42];
    byte = 0;
    ParamSlider slider(&rig.frame, 300, rig.link, 0x10002A, &byte, {0, 14, 1, 2});
    slider.setGeometry(0, 0, 300, 16);
    rig.frame.resize(300, 16);
    rig.frame.show();
    // The thumb can be placed reliably once the window is up with its final size.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
    rig.TakeSent();

    const QPoint start = ThumbCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
    QVERIFY(slider.isSliderDown());
    std::vector<int> positions;
    // Moving a pixel at a time keeps the pointer from skipping a position. The offset is measured
    // from the point of the press, and the 300 limit, the slider's width, ends the loop if the
    // thumb does not follow.
    for (int step = 1; positions.size() < 5 && step < 300; ++step) {
        const int before = slider.sliderPosition();
        SendMouse(slider, QEvent::MouseMove, start + QPoint(step, 0), Qt::LeftButton);
        if (slider.sliderPosition() != before) {
            positions.push_back(slider.sliderPosition());
        }
    }
    QCOMPARE(positions, (std::vector<int>{1, 2, 3, 4, 5}));
    auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(sent[i].data, Bytes{static_cast<std::uint8_t>(i + 1)});
    }

    SendMouse(slider, QEvent::MouseButtonRelease, ThumbCentre(slider), Qt::NoButton);
    sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, SynthAddress{0x10002A});
    QCOMPARE(sent[0].data, Bytes{5});
    QCOMPARE(int(rig.InstrumentByte(0x10002A)), 5);
}

// In the inverted range byte 30 sits at 100 - 30 = 70, and byte 90 at 10. Refresh updates slider
// and text from memory, and sending there would echo received data back to the instrument.
void ParamSliderTest::RefreshAndSetUpSendNothing() {
    EditorRig rig;
    std::uint8_t& byte = rig.memory.systemArea[33];
    byte = 30;
    NumberStatic display(&rig.frame, 200, 0, "000");
    display.SetByte(&byte);
    ParamSlider slider(&rig.frame, 100, rig.link, kAddress, &byte, {0, 100, 1, 10, true}, &display,
                       Qt::Vertical);
    QCOMPARE(slider.value(), 70);
    QCOMPARE(display.text(), QString("30"));

    byte = 90;
    slider.Refresh();
    QCOMPARE(slider.value(), 10);
    QCOMPARE(display.text(), QString("90"));
    QVERIFY(rig.TakeSent().empty());
}

// A byte above the range is clamped for the thumb alone: 100 in a range up to 7 gives 7, and 120
// in the inverted range up to 100 gives 0, its largest end. The byte and its text keep the real
// 120.
void ParamSliderTest::AByteBeyondTheRangePutsTheThumbAtTheLargestEnd() {
    EditorRig rig;
    std::uint8_t& plain = rig.memory.systemArea[2];
    std::uint8_t& upsideDown = rig.memory.systemArea[33];
    plain = 100;
    upsideDown = 120;
    NumberStatic display(&rig.frame, 200, 0);
    display.SetByte(&upsideDown);
    ParamSlider time(&rig.frame, 500, rig.link, 0x100002, &plain, {0, 7, 1, 1});
    ParamSlider volume(&rig.frame, 100, rig.link, kAddress, &upsideDown, {0, 100, 1, 10, true},
                       &display, Qt::Vertical);
    QCOMPARE(time.value(), 7);
    QCOMPARE(volume.value(), 0);
    QCOMPARE(display.text(), QString("120"));
    QCOMPARE(int(upsideDown), 120);
    QVERIFY(rig.TakeSent().empty());

    // The step starts from the clamped thumb, from 0 to 1, so 100 - 1 = 99 is stored and not 119.
    volume.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(int(upsideDown), 99);
}

// Rebind swaps address, byte and display but keeps the range; Reconfigure swaps address, byte and
// range but keeps the display. Neither sends, although both move the thumb.
void ParamSliderTest::RebindAndReconfigureMoveTheSliderToAnotherByte() {
    EditorRig rig;
    std::uint8_t* part1 = &rig.memory.partTimbres[0].bytes[2];
    std::uint8_t* part3 = &rig.memory.partTimbres[2].bytes[2];
    *part1 = 10;
    *part3 = 30;
    NumberStatic text1(&rig.frame, 1101, -24);
    NumberStatic text3(&rig.frame, 1301, -24);
    text1.SetByte(part1);
    text3.SetByte(part3);
    ParamSlider slider(&rig.frame, 301, rig.link, 0x030002, part1, {-24, 24, 1, 2}, &text1);

    // Parts lie 0x10 apart, so byte 2 of partTimbres[2] is at 0x030022. The range -24 to 24 still
    // gives a maximum of 48.
    slider.Rebind(0x030022, part3, &text3);
    QCOMPARE(slider.value(), 30);
    QCOMPARE(slider.maximum(), 48);
    QCOMPARE(slider.pageStep(), 2);
    QVERIFY(rig.TakeSent().empty());
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, SynthAddress{0x030022});
    QCOMPARE(int(*part3), 31);
    // The old byte and its text must stay untouched: 10 - 24 = -14 for the first part, while the
    // third shows 31 - 24 = 7.
    QCOMPARE(int(*part1), 10);
    QCOMPARE(text3.text(), QString("7"));
    QCOMPARE(text1.text(), QString("-14"));

    rig.memory.toneTemps[0][14] = 200;
    // 200 lies beyond the new range, so the thumb stops at 100.
    slider.Reconfigure(0x04000E, &rig.memory.toneTemps[0][14], {0, 100, 5, 20, false});
    QCOMPARE(slider.maximum(), 100);
    QCOMPARE(slider.singleStep(), 5);
    QCOMPARE(slider.pageStep(), 20);
    QCOMPARE(slider.value(), 100);
    QCOMPARE(slider.Display(), &text3);
    QVERIFY(rig.TakeSent().empty());
}

// A value set from code goes the same way as a user action: the slider moves, the byte is stored
// and sent, and the text follows. In this range the slider value equals the byte, 42 for both.
void ParamSliderTest::SetStoredValueSendsWithoutInversion() {
    EditorRig rig;
    std::uint8_t& byte = rig.memory.toneTemps[0][14];
    NumberStatic display(&rig.frame, 801, 0);
    display.SetByte(&byte);
    ParamSlider slider(&rig.frame, 701, rig.link, 0x04000E, &byte, {0, 100, 1, 10}, &display);
    slider.SetStoredValue(42);
    QCOMPARE(slider.value(), 42);
    QCOMPARE(int(byte), 42);
    QCOMPARE(display.text(), QString("42"));
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, SynthAddress{0x04000E});
    QCOMPARE(sent[0].data, Bytes{42});
}

// The display is optional; without one the step from 2 to 3 is stored and sent just the same.
void ParamSliderTest::ASliderWithoutDisplayStoresAndSendsAlike() {
    EditorRig rig;
    std::uint8_t& byte = rig.memory.systemArea[3];
    byte = 2;
    ParamSlider level(&rig.frame, 501, rig.link, 0x100003, &byte, {0, 7, 1, 1});
    level.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, SynthAddress{0x100003});
    QCOMPARE(sent[0].data, Bytes{3});
    QCOMPARE(int(rig.InstrumentByte(0x100003)), 3);
}

// The signal comes last, so a receiver that reads the byte or sends something of its own finds
// this change already on its way.
void ParamSliderTest::PartialSliderTellsTheToneWindowAfterTheSend() {
    EditorRig rig;
    SliderMoves window;
    std::uint8_t& byte = rig.memory.toneTemps[2][PartialStart(1) + 50];
    byte = 20;
    bool sentBeforeHook = false;
    PartialSlider slider(&rig.frame, 702, rig.link, PartialAddress(2, 1, 50), &byte,
                         {0, 100, 1, 10}, nullptr, 1);
    window.Listen(slider);
    // The hook notes whether the signal was still outstanding when the message left. The flag
    // starts as false, so a message that is not sent at all fails the test as well.
    rig.midi.onLongSent = [&](const Bytes&) { sentBeforeHook = window.calls.empty(); };

    slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(sentBeforeHook);
    // A page step takes the byte from 20 to 30; the signal carries the partial number, 1, and the
    // stored byte.
    QCOMPARE(window.calls, (std::vector<SliderMoves::Call>{{1, 30}}));
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, PartialAddress(2, 1, 50));
}

// Defines main, so this source has to be built as a test program of its own.
QTEST_MAIN(ParamSliderTest)
#include "ParamSliderTest.moc"
