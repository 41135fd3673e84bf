/*
 * Exercises the system editor window with its part volumes and pans, master tune, reverb settings
 * and tone buttons. A typical test fills bytes of the rig's system area, opens a SystemWindow,
 * moves controls found by number and compares the control, its text, the image and the messages
 * sent. The volume bars run opposite to the stored level, so expected positions and levels differ
 * there. Opening the window sends nothing, which lets a test count messages without draining
 * first.
 */
#include <QComboBox>
#include <QScrollBar>
#include <QTest>

#include "gui/editors/SystemWindow.h"
#include "gui/state/EditorWindow.h"
#include "gui/widgets/DialogUnits.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/SliderCase.h"

using namespace varnock;
using namespace varnock::testsupport;

class SystemWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void EverySliderStoresSendsAndShowsOneLineStep();
    void EveryControlSitsAtItsDialogUnitPosition();
    void VolumeBarsRunUpwardsToTheirTopEnd();
    void MasterTuneShowsTheFrequency();
    void EveryControlSaysWhatItIsAndWhereItStands();
    void ReverbListStoresAndSendsTheMode();
    void ToneButtonsNameTheToneTemporaryAreas();
    void AGrownWindowMakesTheBarsTallerAndKeepsThePartsInStep();
    void EditorRefreshShowsTheImageAndSendsNothing();
    void CompareExchangesTheWholeSystemArea();
};

namespace {

// A text id of 0 with an empty text marks a slider that has no value text beside it: reverb time,
// reverb level and the pans.
std::vector<SliderCase> SystemSliders() {
    std::vector<SliderCase> cases{
        {600, Area::System, 0, 0x100000, 63, 64, 601, "440", {254, 226, 106, 11}},
        {500, Area::System, 2, 0x100002, 3, 4, 0, "", {124, 216, 77, 11}},
        {501, Area::System, 3, 0x100003, 6, 7, 0, "", {124, 234, 77, 11}},
    };
    // Inverted: a line down lowers the volume.
    for (int i = 0; i < 9; ++i) {
        // Bytes 33 to 41 lie at 0x100021 to 0x100029, since 33 is hexadecimal 21. The level is 100
        // less the bar's position, so a line step that moves the bar from 50 to 51 takes the level
        // from 50 to 49.
        cases.push_back({100 + i,
                         Area::System,
                         33 + i,
                         SynthAddress(0x100021 + i),
                         50,
                         49,
                         200 + i,
                         "49",
                         {23 + 21 * i, 40, 9, 130}});
    }
    for (int i = 0; i < 8; ++i) {
        // The pans follow the nine volumes directly, byte 42 being 0x10002A. There are eight of
        // them, because part R has a volume bar, number 108, but no pan.
        cases.push_back({300 + i,
                         Area::System,
                         42 + i,
                         SynthAddress(0x10002A + i),
                         7,
                         8,
                         0,
                         "",
                         {304, 40 + 19 * i, 96, 12}});
    }
    return cases;
}

} // namespace

void SystemWindowTest::EverySliderStoresSendsAndShowsOneLineStep() {
    EditorRig rig;
    for (const SliderCase& c : SystemSliders()) {
        // Written before the window opens, because the slider takes its position from the image at
        // that moment.
        ByteOf(rig.memory, c) = static_cast<std::uint8_t>(c.start);
        SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
        CheckLineStep(rig, window, c);
        // Stops at the first bad slider, since a check failing inside CheckLineStep ends just that
        // call.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void SystemWindowTest::EveryControlSitsAtItsDialogUnitPosition() {
    EditorRig rig;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    const DialogUnits du(&window);
    for (const SliderCase& c : SystemSliders()) {
        CheckPlace(window, du, c.id, c.place);
    }
    CheckPlace(window, du, 400, {24, 226, 70, 12});
    // The tone buttons use the same 19-unit spacing as the pans, so each one stands level with the
    // pan slider of its part.
    for (int i = 0; i < 8; ++i) {
        CheckPlace(window, du, 801 + i, {238, 40 + 19 * i, 54, 12});
    }
    QCOMPARE(window.size(), du.Size(425, 290));
    QCOMPARE(window.objectName(), QString("W_SYSTEM"));
    QCOMPARE(rig.state.helpContext, 512u);
    // The compare test calls Exchange on this snapshot, so the window has to offer one from the
    // start.
    QVERIFY(window.GetSnapshot() != nullptr);
    const auto* bar = window.findChild<QScrollBar*>("104");
    QCOMPARE(bar->orientation(), Qt::Vertical);
    QCOMPARE(window.findChild<QScrollBar*>("600")->pageStep(), 10);
    QCOMPARE(window.findChild<QScrollBar*>("302")->pageStep(), 2);
    // Positions 0 to 14 leave 7 as the middle, which the tool tips read as pan 0.
    QCOMPARE(window.findChild<QScrollBar*>("302")->maximum(), 14);
}

void SystemWindowTest::VolumeBarsRunUpwardsToTheirTopEnd() {
    EditorRig rig;
    // Byte 35 is 33 + 2 and so belongs to the third bar, number 102. Level 20 puts it at position
    // 80.
    rig.memory.systemArea[35] = 20;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    auto* bar3 = window.findChild<QScrollBar*>("102");
    QCOMPARE(bar3->value(), 80);
    // The minimum of a vertical bar is its top end. This is a pull all the way up and must send
    // level 100, while the maximum further down must send 0.
    bar3->triggerAction(QAbstractSlider::SliderToMinimum);
    CheckOneByteSent(rig, 0x100023, 100);
    QCOMPARE(int(rig.memory.systemArea[35]), 100);
    QCOMPARE(TextOf(window, 202), QString("100"));

    auto* rhythm = window.findChild<QScrollBar*>("108");
    rhythm->triggerAction(QAbstractSlider::SliderToMaximum);
    CheckOneByteSent(rig, 0x100029, 0);
    QCOMPARE(int(rig.memory.systemArea[41]), 0);
    QCOMPARE(TextOf(window, 208), QString("0"));
}

void SystemWindowTest::MasterTuneShowsTheFrequency() {
    EditorRig rig;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    auto* tune = window.findChild<QScrollBar*>("600");
    // The text runs from 428 at the lower end to 453 at the upper, with 440 at byte 64.
    for (auto [action, text] : {std::pair{QAbstractSlider::SliderToMinimum, "428"},
                                std::pair{QAbstractSlider::SliderToMaximum, "453"}}) {
        tune->triggerAction(action);
        QCOMPARE(TextOf(window, 601), QString(text));
    }
    // Two moves give two messages, which also shows that opening the window added none.
    QCOMPARE(rig.TakeSent().size(), 2u);
}

// The sliders without a value text most of all: pan, reverb time and level.
void SystemWindowTest::EveryControlSaysWhatItIsAndWhereItStands() {
    EditorRig rig;
    rig.memory.systemArea[0] = 64;
    rig.memory.systemArea[2] = 3;
    rig.memory.systemArea[3] = 6;
    rig.memory.systemArea[42] = 7;
    rig.memory.systemArea[41] = 80;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    // Tool tips carry the displayed value, which is not always the stored one: reverb time 3 reads
    // 4 and pan 7 reads 0, while reverb level 6 stays 6. Master tune adds the raw step because
    // neighbouring bytes can share a frequency, as 64 and 65 both read 440 Hz.
    const struct {
        const char* id;
        const char* name;
        const char* tip;
    } cases[] = {
        {"600", "Master tune", "Master tune: 440 Hz, step 64"},
        {"500", "Reverb time", "Reverb time: 4"},
        {"501", "Reverb level", "Reverb level: 6"},
        {"300", "Part 1 pan", "Part 1 pan: 0"},
        {"108", "Part R volume", "Part R volume: 80"},
    };
    for (const auto& c : cases) {
        auto* slider = window.findChild<QScrollBar*>(c.id);
        QCOMPARE(slider->accessibleName(), QString(c.name));
        QCOMPARE(slider->toolTip(), QString(c.tip));
    }
    QCOMPARE(window.findChild<QComboBox*>("400")->accessibleName(), QString("Reverb mode"));
    auto* tune = window.findChild<QScrollBar*>("600");
    // The tip has to be rebuilt on each move. Here the frequency stays put and the step number is
    // the part that shows the change.
    tune->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(tune->toolTip(), QString("Master tune: 440 Hz, step 65"));
    window.findChild<QScrollBar*>("300")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.findChild<QScrollBar*>("300")->toolTip(), QString("Part 1 pan: 1"));
}

void SystemWindowTest::ReverbListStoresAndSendsTheMode() {
    EditorRig rig;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    auto* list = window.findChild<QComboBox*>("400");
    // A fresh window selects the entry that matches the stored byte, before anything is picked.
    QCOMPARE(list->currentIndex(), int(rig.memory.systemArea[1]));
    list->setCurrentIndex(6);
    // The change of index above does not emit activated, so the user's pick is imitated by hand.
    emit list->activated(6);
    CheckOneByteSent(rig, 0x100001, 6);
    QCOMPARE(int(rig.memory.systemArea[1]), 6);
    QCOMPARE(list->currentText(), QString("DELAY2"));
}

void SystemWindowTest::ToneButtonsNameTheToneTemporaryAreas() {
    EditorRig rig;
    // The name held in the area, not one looked up from the part's tone reference.
    SetName(&rig.memory.toneTemps[5][kToneName], "Horn", kToneNameLength);
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    QCOMPARE(TextOf(window, 806), QString("Horn      "));
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(TextOf(window, 701 + i), QString::number(i + 1));
    }
    // Ten characters of tone name plus the terminating zero.
    char name[11];
    QCOMPARE(TextOf(window, 801), QString(ToneTempName(rig.memory, 0, name)));
}

void SystemWindowTest::EditorRefreshShowsTheImageAndSendsNothing() {
    EditorRig rig;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    rig.TakeSent();
    // The values are picked so that conversions show: tune 127 must read 453, and level 10 for
    // part R must put bar 108 at position 90.
    rig.memory.systemArea[0] = 127;
    rig.memory.systemArea[1] = 8;
    rig.memory.systemArea[2] = 5;
    rig.memory.systemArea[33 + 8] = 10;
    rig.memory.systemArea[42 + 7] = 14;
    SetName(&rig.memory.toneTemps[7][kToneName], "Fretless", kToneNameLength);

    // Posting alone changes nothing on screen; the refresh runs when the next line delivers the
    // queue.
    PostEditorRefresh(&window);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(TextOf(window, 601), QString("453"));
    QCOMPARE(window.findChild<QScrollBar*>("600")->value(), 127);
    QCOMPARE(window.findChild<QComboBox*>("400")->currentText(), QString("OFF"));
    QCOMPARE(window.findChild<QScrollBar*>("500")->value(), 5);
    QCOMPARE(window.findChild<QScrollBar*>("108")->value(), 90);
    QCOMPARE(TextOf(window, 208), QString("10"));
    QCOMPARE(window.findChild<QScrollBar*>("307")->value(), 14);
    QCOMPARE(TextOf(window, 808), QString("Fretless  "));
    QVERIFY(rig.TakeSent().empty());
}

// The snapshot holds the area as it was before the edit. Exchanging it brings volume 80 back after
// the bar was pulled up to 100, both in the window and in the instrument.
void SystemWindowTest::CompareExchangesTheWholeSystemArea() {
    EditorRig rig;
    rig.memory.systemArea[33] = 80;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    window.findChild<QScrollBar*>("100")->triggerAction(QAbstractSlider::SliderToMinimum);
    rig.TakeSent();
    window.GetSnapshot()->Exchange();
    window.RefreshAll();
    QCOMPARE(TextOf(window, 200), QString("80"));
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 17u);
    QCOMPARE(sent[0].address, SynthAddress{0x100000});
    // Fifty bytes cover the area in one piece, from master tune at byte 0 to the eighth pan at
    // byte 42 + 7 = 49.
    QCOMPARE(sent[0].data.size(), 50u);
    QCOMPARE(int(rig.InstrumentByte(0x100021)), 80);
}

// As a maximised frame shows it; back at its own size it is as designed.
void SystemWindowTest::AGrownWindowMakesTheBarsTallerAndKeepsThePartsInStep() {
    EditorRig rig;
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    // Both are shown because Qt holds back the resize event of a hidden widget until it is shown,
    // so the controls would not be laid out anew.
    rig.frame.show();
    window.show();
    const QSize design = window.size();
    QMap<QWidget*, QRect> designed;
    // Direct children are enough, since their geometry is relative to the window and anything
    // deeper moves with its parent.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        designed.insert(child, child->geometry());
    }
    const auto at = [&](int id) {
        return window.findChild<QWidget*>(QString::number(id))->geometry();
    };
    const QRect bar = at(100);

    window.resize(design * 2);
    // The bars must gain more than the window's own factor of two, and in height alone, as the
    // width check after this says.
    QVERIFY(at(100).height() > 2 * bar.height());
    QCOMPARE(at(100).width(), bar.width());
    // The panpots keep even steps (the design rounds each to a pixel), the
    // last one above the reverb's list.
    const int step = at(301).top() - at(300).top();
    QVERIFY(step > 0);
    for (int i = 1; i < 8; ++i) {
        // Compares each gap with the first one. Three pixels of slack absorb the rounding of the
        // single positions.
        QVERIFY(qAbs(at(300 + i).top() - at(299 + i).top() - step) <= 3);
    }
    QVERIFY(at(307).bottom() < at(400).top());
    QVERIFY(window.rect().contains(at(600)));

    // The way back must restore each geometry exactly, so positions have to come from the design
    // and not from the previous size, or rounding errors would stay behind.
    window.resize(design);
    for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
        QCOMPARE(it.key()->geometry(), it.value());
    }
}

QTEST_MAIN(SystemWindowTest)
#include "SystemWindowTest.moc"
