/*
 * Tests the timbre editor, where one row of six sliders serves eight parts and a group of radio
 * buttons decides which part they edit. The sliders keep ids 301 to 306 while their addresses
 * change with the part, but each part has value texts of its own. The part given to the
 * constructor is selected by a posted event, so a test either runs the event loop before relying
 * on it or calls SelectPart. Parts count from 0 in code, radios from 201 and the visible names
 * from Part 1.
 */
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "gui/controls/ParamSlider.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/widgets/DialogUnits.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/SliderCase.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// The six shared sliders bound to part q.
std::vector<SliderCase> TimbreSliders(int q) {
    // Value texts are numbered in hundreds by part, so the key shift of part index 2 is text 1301.
    const int row = 100 * q;
    // Each part has a block of sixteen bytes. Part index 2 starts at 0x030020, which puts its key
    // shift, byte 2, at 0x030022.
    const SynthAddress part = 0x030000 + 16 * q;
    // Five sliders edit the part's own block. The sixth, the partial reserve, lives in the system
    // area at byte 4 + q, and its row needs no trailing part because the byte index already
    // includes it.
    return {
        {301, Area::Timbre, 2, part + 2, 23, 24, 1101 + row, "0", {86, 180, 80, 9}, q},
        {302, Area::Timbre, 3, part + 3, 0, 1, 1102 + row, "-49", {132, 196, 80, 9}, q},
        {303, Area::Timbre, 4, part + 4, 11, 12, 1103 + row, "12", {190, 180, 80, 9}, q},
        {304, Area::Timbre, 5, part + 5, 0, 1, 1104 + row, "1/first", {238, 196, 80, 9}, q},
        {305, Area::Timbre, 6, part + 6, 0, 1, 1105 + row, "On", {296, 180, 74, 9}, q},
        {306,
         Area::System,
         4 + q,
         SynthAddress(0x100004 + q),
         31,
         32,
         401 + q,
         "32",
         {338, 196, 80, 9}},
    };
}

// Collects all checked radios and not just the first, so that a test notices none or several as
// well as a wrong one.
QStringList Ticked(TimbreWindow& window) {
    QStringList ticked;
    for (int q = 0; q < 8; ++q) {
        if (window.findChild<QRadioButton*>(QString::number(201 + q))->isChecked()) {
            ticked << QString::number(201 + q);
        }
    }
    return ticked;
}

} // namespace

class TimbreWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void TheSlidersFollowThePartPostedAtSetUp();
    void EverySliderStoresSendsAndShowsForTheCurrentPart();
    void ControlsSitAtTheirDialogUnitPositions();
    void ClickingARadioMovesTheSlidersToItsPart();
    void KeyShiftZeroShowsMinus24AndIsSentAsZero();
    void EachReserveIsSetOnItsOwn();
    void TheSharedSlidersNameTheCurrentPartsParameters();
    void EditorRefreshShowsEveryRowAndKeepsThePart();
};

void TimbreWindowTest::TheSlidersFollowThePartPostedAtSetUp() {
    EditorRig rig;
    rig.memory.partTimbres[2].bytes[2] = 10;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 2);
    QCOMPARE(rig.state.helpContext, 544u);
    QCOMPARE(window.objectName(), QString("W_TIMBRE"));
    QCOMPARE(window.findChild<QButtonGroup*>("200")->buttons().size(), 8);
    // Until the posted selection is delivered no radio is ticked and the sliders are bound to part
    // index 0, whose key shift is at 0x030002.
    QCOMPARE(Ticked(window), QStringList{});
    QCOMPARE(window.findChild<ParamSlider*>("301")->Address(), SynthAddress{0x030002});

    QCoreApplication::sendPostedEvents();
    QTest::qWait(0);
    QCOMPARE(Ticked(window), QStringList{"203"});
    QCOMPARE(window.CurrentPart(), 2);
    QCOMPARE(window.CheckedPart(), 2);
    auto* keyShift = window.findChild<QScrollBar*>("301");
    QCOMPARE(keyShift->value(), 10);
    // Binding the sliders to another part changes their positions, and none of that may go out as
    // an edit.
    QVERIFY(rig.TakeSent().empty());
    keyShift->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    CheckOneByteSent(rig, 0x030022, 11);
    // Key shift reads as the byte less 24, so 11 gives -13.
    QCOMPARE(TextOf(window, 1301), QString("-13"));
}

void TimbreWindowTest::EverySliderStoresSendsAndShowsForTheCurrentPart() {
    EditorRig rig;
    // The first, a middle and the last part are enough to catch a wrong step between blocks or
    // rows of texts.
    for (int q : {0, 4, 7}) {
        for (const SliderCase& c : TimbreSliders(q)) {
            ByteOf(rig.memory, c) = static_cast<std::uint8_t>(c.start);
            TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, q);
            // Lets the posted selection of part q run. Without it the sliders would still edit
            // part index 0 and the checks would look at the wrong bytes.
            QTest::qWait(0);
            CheckLineStep(rig, window, c);
            // Leaves both loops at the first failure, which a check inside the helper cannot do
            // for its caller.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }
}

void TimbreWindowTest::ControlsSitAtTheirDialogUnitPositions() {
    EditorRig rig;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 0);
    const DialogUnits du(&window);
    for (const SliderCase& c : TimbreSliders(0)) {
        CheckPlace(window, du, c.id, c.place);
    }
    QCOMPARE(window.size(), du.Size(425, 290));
    // Top values and page steps in the order key shift, fine tune, bender range, assign mode,
    // reverb switch, partial reserve.
    const int ranges[] = {48, 100, 24, 3, 1, 32};
    const int pages[] = {2, 10, 2, 1, 1, 1};
    for (int c = 0; c < 6; ++c) {
        auto* slider = window.findChild<QScrollBar*>(QString::number(301 + c));
        QCOMPARE(slider->maximum(), ranges[c]);
        QCOMPARE(slider->pageStep(), pages[c]);
        QVERIFY(!slider->invertedAppearance());
    }
    // Each row's texts line up with the column's slider.
    for (int q = 0; q < 8; ++q) {
        auto* text = window.findChild<QLabel*>(QString::number(1101 + 100 * q));
        auto* slider = window.findChild<QScrollBar*>("301");
        // One pixel of tolerance, because centres of odd and even widths round differently.
        QVERIFY(std::abs(text->geometry().center().x() - slider->geometry().center().x()) <= 1);
    }
}

void TimbreWindowTest::ClickingARadioMovesTheSlidersToItsPart() {
    EditorRig rig;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 0);
    rig.frame.resize(window.size());
    rig.frame.show();
    // Real mouse clicks follow, so the frame has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
    rig.TakeSent();

    auto* radio8 = window.findChild<QRadioButton*>("208");
    QTest::mouseClick(radio8, Qt::LeftButton);
    QCOMPARE(Ticked(window), QStringList{"208"});
    // Clicking the part already chosen must neither untick it nor send anything.
    QTest::mouseClick(radio8, Qt::LeftButton);
    QCOMPARE(Ticked(window), QStringList{"208"});
    QVERIFY(rig.TakeSent().empty());

    window.findChild<QScrollBar*>("306")->triggerAction(QAbstractSlider::SliderToMaximum);
    // Radio 208 chose the eighth part, so the reserve goes to 0x100004 + 7 = 0x10000B, which is
    // system byte 11.
    CheckOneByteSent(rig, 0x10000B, 32);
    QCOMPARE(TextOf(window, 408), QString("32"));
    QCOMPARE(int(rig.memory.systemArea[11]), 32);

    // SelectPart takes radio ids and not part numbers: 203 is part index 2.
    window.SelectPart(203);
    QCOMPARE(Ticked(window), QStringList{"203"});
    // 209 and 200 lie just outside the group on either side. They must leave both the tick and the
    // sliders' binding as they were.
    window.SelectPart(209);
    window.SelectPart(200);
    QCOMPARE(Ticked(window), QStringList{"203"});
    QCOMPARE(window.findChild<ParamSlider*>("306")->Address(), SynthAddress{0x100006});
}

void TimbreWindowTest::TheSharedSlidersNameTheCurrentPartsParameters() {
    EditorRig rig;
    rig.memory.partTimbres[2].bytes[2] = 26;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 0);
    window.SelectPart(203);
    const QStringList names{"Part 3, Key shift",     "Part 3, Fine tune",
                            "Part 3, Bender range",  "Part 3, Assign mode",
                            "Part 3, Reverb switch", "Part 3 partial reserve"};
    // The names stand in the order of ids 301 to 306, so the index links the two.
    for (int i = 0; i < names.size(); ++i) {
        auto* slider = window.findChild<QScrollBar*>(QString::number(301 + i));
        QCOMPARE(slider->accessibleName(), names[i]);
        QVERIFY(slider->toolTip().startsWith(names[i] + ": "));
    }
    // Byte 26 less the offset of 24 reads 2.
    QCOMPARE(window.findChild<QScrollBar*>("301")->toolTip(), QString("Part 3, Key shift: 2"));
}

void TimbreWindowTest::KeyShiftZeroShowsMinus24AndIsSentAsZero() {
    EditorRig rig;
    rig.memory.partTimbres[1].bytes[2] = 1;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 1);
    QTest::qWait(0);
    rig.TakeSent();
    // Steps from 1 to the smallest byte, 0, which has to be sent like any other value and read as
    // -24.
    window.findChild<QScrollBar*>("301")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    CheckOneByteSent(rig, 0x030012, 0);
    QCOMPARE(TextOf(window, 1201), QString("-24"));
}

void TimbreWindowTest::EachReserveIsSetOnItsOwn() {
    EditorRig rig;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 0);
    QTest::qWait(0);
    rig.TakeSent();
    // All eight reserves end at 32, 256 together, so raising one must not lower another through a
    // common limit.
    for (int q = 0; q < 8; ++q) {
        window.SelectPart(201 + q);
        window.findChild<QScrollBar*>("306")->triggerAction(QAbstractSlider::SliderToMaximum);
    }
    // Eight messages for eight moves; choosing the parts in between sends nothing.
    QCOMPARE(rig.TakeSent().size(), 8u);
    for (int q = 0; q < 8; ++q) {
        QCOMPARE(int(rig.memory.systemArea[4 + q]), 32);
        QCOMPARE(int(rig.InstrumentByte(0x100004 + q)), 32);
        QCOMPARE(TextOf(window, 401 + q), QString("32"));
    }
}

void TimbreWindowTest::EditorRefreshShowsEveryRowAndKeepsThePart() {
    EditorRig rig;
    TimbreWindow window(&rig.frame, rig.memory, rig.link, rig.state, 5);
    QTest::qWait(0);
    rig.TakeSent();
    for (int q = 0; q < 8; ++q) {
        // Key shift q and reserve q + 10 differ for each part, so a row that shows another part's
        // bytes is caught. Fine tune is centred on 50, which makes byte 100 read 50.
        auto& part = rig.memory.partTimbres[q].bytes;
        part[2] = static_cast<std::uint8_t>(q);
        part[3] = 100;
        part[4] = 24;
        part[5] = 2;
        part[6] = 1;
        rig.memory.systemArea[4 + q] = static_cast<std::uint8_t>(q + 10);
        SetName(&rig.memory.toneTemps[q][kToneName], "Refreshed", kToneNameLength);
    }
    PostEditorRefresh(&window);
    QCoreApplication::sendPostedEvents();

    for (int q = 0; q < 8; ++q) {
        const int row = 100 * q;
        QCOMPARE(TextOf(window, 1101 + row), QString::number(q - 24));
        QCOMPARE(TextOf(window, 1102 + row), QString("50"));
        QCOMPARE(TextOf(window, 1103 + row), QString("24"));
        QCOMPARE(TextOf(window, 1104 + row), QString("m/last"));
        QCOMPARE(TextOf(window, 1105 + row), QString("On"));
        QCOMPARE(TextOf(window, 401 + q), QString::number(q + 10));
        QCOMPARE(TextOf(window, 101 + q), QString("Refreshed "));
    }
    QCOMPARE(Ticked(window), QStringList{"206"});
    // The sliders stay with part index 5, whose key shift byte is 5 and whose reserve is 15.
    QCOMPARE(window.findChild<QScrollBar*>("301")->value(), 5);
    QCOMPARE(window.findChild<QScrollBar*>("306")->value(), 15);
    QVERIFY(rig.TakeSent().empty());
}

QTEST_MAIN(TimbreWindowTest)
#include "TimbreWindowTest.moc"
