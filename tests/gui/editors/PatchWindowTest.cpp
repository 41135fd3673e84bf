/*
 * Checks the patch editor window from the outside. Each test builds an EditorRig, opens a
 * PatchWindow on its memory image and then looks at or moves controls found by object name.
 * Results are read from the image, from the messages the rig collected and from the texts in the
 * window. Opening the window already sends the patch name, so several tests drain that message
 * before they act. PatchSliders is the table shared by the step test and the position test.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "core/midi/MemoryTransfer.h"
#include "gui/controls/ToneButton.h"
#include "gui/editors/PatchWindow.h"
#include "gui/widgets/DialogUnits.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/SliderCase.h"
#include "tests/support/gui/UnreadNotice.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Byte 0x15, that is 21, of the patch area that starts at 0x030400. A name of sixteen characters
// therefore ends at 0x030424.
constexpr SynthAddress kName = 0x030415;

// Each row gives the control id, the area and byte, the instrument address, the value before and
// after one line step, the id of the value text, the text expected after the step and the place in
// dialog units. Row 201 starts at 0, steps to 1 and must then read C#2.
std::vector<SliderCase> PatchSliders() {
    std::vector<SliderCase> cases{
        {201, Area::Patch, 1, 0x030401, 0, 1, 301, "C#2", {90, 128, 86, 9}},
        {202, Area::Patch, 19, 0x030413, 50, 51, 302, "51", {90, 106, 86, 9}},
        {203, Area::Patch, 20, 0x030414, 99, 100, 303, "100", {90, 46, 86, 9}},
        {901, Area::Patch, 17, 0x030411, 0, 1, 1001, "2", {265, 86, 86, 9}},
        {902, Area::Patch, 18, 0x030412, 0, 1, 1002, "1", {265, 106, 86, 9}},
    };
    // Per side: key shift, fine tune, bender range, assign mode, reverb switch.
    const struct {
        // Offset for the first side. The second side's parameter is the byte right after it, so
        // key shift is byte 6 on one side and byte 7 on the other.
        int byte;
        int start;
        const char* text;
    } rows[] = {{6, 23, "0"}, {8, 50, "1"}, {10, 23, "24"}, {12, 2, "m/first"}, {14, 0, "On"}};
    // Side 0 takes its ids from 400, side 1 from 600. Side 1 with r = 3 gives slider 604 on byte
    // 13 at 0x03040D, value text 704, a step from 2 to 3 and a place at y 244.
    for (int side = 0; side < 2; ++side) {
        const int base = side == 0 ? 400 : 600;
        for (int r = 0; r < 5; ++r) {
            cases.push_back({base + 1 + r,
                             Area::Patch,
                             rows[r].byte + side,
                             SynthAddress(0x030400 + rows[r].byte + side),
                             rows[r].start,
                             rows[r].start + 1,
                             base + 101 + r,
                             rows[r].text,
                             {side == 0 ? 62 : 275, 196 + 16 * r, 86, 9}});
        }
    }
    return cases;
}

// Builds the text from the byte count instead of looking for a terminator, so the padding blanks
// at the end of a sent name take part in the comparison.
QString Sent(const DataSetSent& set) {
    return QString::fromLatin1(reinterpret_cast<const char*>(set.data.data()),
                               qsizetype(set.data.size()));
}

} // namespace

class PatchWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void EverySliderStoresSendsAndShowsOneLineStep();
    void ControlsAreMadeInOrderAtTheirPositions();
    void SplitPointRunsFromC2ToCSharp7ByOctaves();
    void ReverbTimeStartsAtOneAndLevelAtZero();
    void ModeListsSendTheIndexPicked();
    void NameEditSendsSixteenCharactersOnEachKeystroke();
    void ToneButtonsBelongToTheirAreas();
    void EditorRefreshShowsTheImageAndSendsOnlyTheName();
    void AnUnreadAreaSendsNothingAndOffersRefresh();
};

void PatchWindowTest::EverySliderStoresSendsAndShowsOneLineStep() {
    EditorRig rig(SynthMode::Performance);
    for (const SliderCase& c : PatchSliders()) {
        // Must come before the window is made, which takes its slider positions from the image.
        // The rig is shared by all cases, so bytes changed by earlier ones stay changed.
        ByteOf(rig.memory, c) = static_cast<std::uint8_t>(c.start);
        PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
        CheckLineStep(rig, window, c);
        // A check that fails inside a helper returns from that helper alone, so the loop has to
        // ask for the failure itself or later cases would run on and bury the first report.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void PatchWindowTest::ControlsAreMadeInOrderAtTheirPositions() {
    EditorRig rig(SynthMode::Performance);
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    const DialogUnits du(&window);
    for (const SliderCase& c : PatchSliders()) {
        CheckPlace(window, du, c.id, c.place);
    }
    CheckPlace(window, du, 101, {40, 12, 70, 14});
    CheckPlace(window, du, 1, {120, 12, 64, 14});
    CheckPlace(window, du, 1101, {90, 76, 98, 14});
    CheckPlace(window, du, 801, {266, 60, 100, 14});
    CheckPlace(window, du, 400, {76, 174, 58, 12});
    CheckPlace(window, du, 600, {289, 174, 58, 12});
    QCOMPARE(window.findChild<QPushButton*>("1")->text(), QString("Change..."));
    QCOMPARE(window.size(), du.Size(425, 290));
    QCOMPARE(window.objectName(), QString("W_PATCH"));
    QCOMPARE(rig.state.helpContext, 576u);
    for (const char* id : {"201", "202", "203", "401", "605"}) {
        QVERIFY(!window.findChild<QScrollBar*>(id)->invertedAppearance());
    }

    // QObject keeps children in the order they were added, so the list shows the order of
    // creation, which Qt also uses as the default tab order. Labels fall through the filter. A
    // bound control without a numeric name would turn up as 0 and fail the comparison.
    QStringList bound;
    for (QObject* child : window.children()) {
        const int id = child->objectName().toInt();
        if (qobject_cast<QScrollBar*>(child) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QLineEdit*>(child) || qobject_cast<ToneButton*>(child)) {
            bound << QString::number(id);
        }
    }
    QCOMPARE(bound,
             (QStringList{"101", "201", "202", "203", "1101", "801", "901", "902", "400", "401",
                          "402", "403", "404", "405", "600",  "601", "602", "603", "604", "605"}));
}

// The stored byte counts semitones from C2: 0 reads C2, one page of 12 reads C3, and the top value
// 61, five octaves and a semitone up, reads C#7.
void PatchWindowTest::SplitPointRunsFromC2ToCSharp7ByOctaves() {
    EditorRig rig(SynthMode::Performance);
    rig.memory.patchTemp[1] = 0;
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    // Discards the name sent on opening, so that the next check sees just the one byte of the page
    // step.
    rig.TakeSent();
    QCOMPARE(TextOf(window, 301), QString("C2"));
    auto* split = window.findChild<QScrollBar*>("201");
    split->triggerAction(QAbstractSlider::SliderPageStepAdd);
    CheckOneByteSent(rig, 0x030401, 12);
    QCOMPARE(TextOf(window, 301), QString("C3"));
    split->triggerAction(QAbstractSlider::SliderToMaximum);
    CheckOneByteSent(rig, 0x030401, 61);
    QCOMPARE(TextOf(window, 301), QString("C#7"));
}

// A stored zero reads differently by parameter: reverb time shows the byte plus one, reverb level
// the byte itself. Key shift is stored with an offset of 24, so byte 24 reads 0.
void PatchWindowTest::ReverbTimeStartsAtOneAndLevelAtZero() {
    EditorRig rig(SynthMode::Performance);
    rig.memory.patchTemp[17] = 0;
    rig.memory.patchTemp[18] = 0;
    rig.memory.patchTemp[6] = 24;
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    QCOMPARE(TextOf(window, 1001), QString("1"));
    QCOMPARE(TextOf(window, 1002), QString("0"));
    QCOMPARE(TextOf(window, 501), QString("0"));
    QVERIFY(TextOf(window, 701) != QString("u1"));
}

void PatchWindowTest::ModeListsSendTheIndexPicked() {
    EditorRig rig(SynthMode::Performance);
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    rig.TakeSent();
    auto* reverb = window.findChild<QComboBox*>("801");
    reverb->setCurrentIndex(reverb->findText("OFF"));
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it in place of the pick.
    emit reverb->activated(reverb->currentIndex());
    // The list index is itself the stored value: OFF has index 8, and 8 goes to patch byte 16.
    CheckOneByteSent(rig, 0x030410, 8);
    QCOMPARE(int(rig.memory.patchTemp[16]), 8);

    auto* keyMode = window.findChild<QComboBox*>("1101");
    QCOMPARE(keyMode->count(), 3);
    keyMode->setCurrentIndex(keyMode->findText("SPLIT"));
    emit keyMode->activated(keyMode->currentIndex());
    CheckOneByteSent(rig, 0x030400, 2);
}

void PatchWindowTest::NameEditSendsSixteenCharactersOnEachKeystroke() {
    EditorRig rig(SynthMode::Performance);
    SetName(&rig.memory.patchTemp[kPatchName], "Pianino", kPatchNameLength);
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    auto* name = window.findChild<QLineEdit*>("101");
    QCOMPARE(name->text(), QString("Pianino"));
    rig.TakeSent();

    // Counts as a change only because the field held Pianino. It makes the all-blank name the
    // first of three messages, followed by one for each letter.
    name->clear();
    QTest::keyClicks(name, "Ab");
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 3u);
    for (const auto& set : sent) {
        QCOMPARE(set.address, kName);
    }
    QCOMPARE(Sent(sent[0]), QString(16, ' '));
    QCOMPARE(Sent(sent[1]), QString("A               "));
    QCOMPARE(Sent(sent[2]), QString("Ab              "));
    // TypedName gives the name without padding, while the instrument receives blanks up to the
    // last of the sixteen places.
    QCOMPARE(window.TypedName(), QString("Ab"));
    QCOMPARE(rig.InstrumentByte(kName + 1), std::uint8_t('b'));
    QCOMPARE(rig.InstrumentByte(kName + 15), std::uint8_t(' '));
}

// Area 0 belongs to button 600 and area 1 to button 400, the reverse of the order in which the ids
// run. The buttons pad names to ten characters.
void PatchWindowTest::ToneButtonsBelongToTheirAreas() {
    EditorRig rig(SynthMode::Performance);
    SetName(&rig.memory.toneTemps[0][kToneName], "Upper", kToneNameLength);
    SetName(&rig.memory.toneTemps[1][kToneName], "Lower", kToneNameLength);
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    QCOMPARE(TextOf(window, 400), QString("Lower     "));
    QCOMPARE(TextOf(window, 600), QString("Upper     "));
    QCOMPARE(window.findChild<ToneButton*>("400")->Index(), 1);
    QCOMPARE(window.findChild<ToneButton*>("600")->Index(), 0);
}

void PatchWindowTest::EditorRefreshShowsTheImageAndSendsOnlyTheName() {
    EditorRig rig(SynthMode::Performance);
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    // Setting up the name edit sends the name, and nothing else goes out.
    auto opened = rig.TakeDataSets();
    QCOMPARE(opened.size(), 1u);
    QCOMPARE(opened[0].address, kName);
    // Writes straight into the image, so the window knows nothing of it until the refresh. Byte 7
    // set to 48 must then read 24 in text 701, because the offset of 24 is taken off.
    std::uint8_t* patch = rig.memory.patchTemp.data();
    SetName(patch + kPatchName, "Loaded", kPatchNameLength);
    patch[0] = 1;
    patch[1] = 61;
    patch[7] = 48;
    patch[13] = 1;
    patch[16] = 6;
    patch[19] = 0;
    SetName(&rig.memory.toneTemps[1][kToneName], "Bass 2", kToneNameLength);

    // The refresh travels as a posted event and takes effect when the next line delivers the
    // queue.
    PostEditorRefresh(&window);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(window.findChild<QLineEdit*>("101")->text(), QString("Loaded"));
    QCOMPARE(window.findChild<QComboBox*>("1101")->currentText(), QString("DUAL"));
    QCOMPARE(TextOf(window, 301), QString("C#7"));
    QCOMPARE(window.findChild<QScrollBar*>("201")->value(), 61);
    QCOMPARE(TextOf(window, 701), QString("24"));
    QCOMPARE(TextOf(window, 704), QString("1/first"));
    QCOMPARE(window.findChild<QComboBox*>("801")->currentText(), QString("DELAY2"));
    QCOMPARE(TextOf(window, 302), QString("0"));
    QCOMPARE(TextOf(window, 400), QString("Bass 2    "));
    // Refilling the name edit sends the name again although nobody typed it. The other changed
    // bytes must not follow it out.
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, kName);
    QCOMPARE(Sent(sent[0]), QString("Loaded          "));
}

// An image nothing was read into holds no patch name of the instrument's:
// the window sends none back, says so and offers the frame's Refresh; once
// the area is read the name is sent as usual.
void PatchWindowTest::AnUnreadAreaSendsNothingAndOffersRefresh() {
    EditorRig rig(SynthMode::Performance);
    rig.memory = SynthMemory{};
    // An emptied image alone would look like data that was read. These two masks are what declare
    // the areas and the tone names unread.
    rig.link.unreadAreas = kReadAll;
    rig.link.unreadToneTemps = kAllTones;
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    PostEditorRefresh(&window);
    QCoreApplication::sendPostedEvents();
    QVERIFY(rig.TakeSent().empty());
    CheckUnreadNotice(window, rig.frame);

    QCOMPARE(ReadSynthMemory(rig.link, rig.memory, kReadPerformance, kAllTones),
             TransferStatus::Done);
    // Drops whatever the read itself sent, so that the one message counted below can only come
    // from the refresh.
    rig.TakeSent();
    PostEditorRefresh(&window);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!window.findChild<QWidget*>("unreadNotice")->isVisible());
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, kName);
}

// The moc output is included at the end because the Q_OBJECT class is declared in this .cpp and
// not in a header.
QTEST_MAIN(PatchWindowTest)
#include "PatchWindowTest.moc"
