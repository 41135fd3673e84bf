/*
 * Drives the timbre selection dialog for a chosen part and checks the image, the instrument and
 * the traffic after each action. The list holds 128 timbre slots followed by one line for each of
 * the eight parts, and the two kinds take different routes: a slot goes out as a program change, a
 * part line as a data set with the copied timbre. Either way the part's tone is read back and the
 * image changes at once, so Cancel has to restore both image and instrument. OK reads the timbres
 * and the touched parts' tones again, while Edit closes without any exchange and posts a command
 * to the frame.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/instrument/InstrumentMemory.h"
#include "core/select/SelectionLines.h"
#include "gui/dialogs/SelectTimbreDialog.h"
#include "tests/support/gui/SelectionRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// The part is counted from zero, here and in Radio and the line numbers, while the dialog's own
// texts count from one. The editor is declared before the dialog that points to it, so it is built
// first and destroyed last.
struct TimbreCase {
    TimbreCase(EditorRig& rig, int part)
        : editor(&rig.frame, rig.state, rig.memory),
          dialog(&editor, rig.state, rig.link, rig.memory, part) {
        ChannelsFromInstrument(rig);
        dialog.show();
        list = dialog.findChild<QListWidget*>("101");
        sorted = dialog.findChild<QCheckBox*>("201");
        label = dialog.findChild<QLabel*>("401");
    }
    QRadioButton* Radio(int part) const {
        return dialog.findChild<QRadioButton*>(QString::number(301 + part));
    }
    // The line of an item in slot order.
    void Choose(int item) {
        if (sorted->isChecked()) {
            // A click toggles the box, hence the check: clicking blindly on a second Choose would
            // sort the list again, and row n would no longer be slot n.
            sorted->click();
        }
        ClickLine(list, item);
    }
    ParentEditor editor;
    SelectTimbreDialog dialog;
    QListWidget* list;
    QCheckBox* sorted;
    QLabel* label;
};

// Calls the three-argument overload, which fills a buffer of ten characters and a terminator. The
// QString copies the text before the local buffer goes.
QString ToneTempName(EditorRig& rig, int part) {
    char name[11];
    return QString::fromLatin1(ToneTempName(rig.memory, part, name));
}

// Reads from the instrument, byte by byte. Tests set this against the image to show that both
// sides hold the same data.
Bytes InstrumentBytes(EditorRig& rig, SynthAddress start, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(rig.InstrumentByte(OffsetAddress(start, static_cast<std::uint32_t>(i))));
    }
    return bytes;
}

// Returns a copy, so an expected value taken before a click stays as it was when the click changes
// the image.
Bytes Timbre(const SynthMemory& memory, int part) {
    const auto& b = memory.partTimbres[static_cast<std::size_t>(part)].bytes;
    return Bytes(b.begin(), b.end());
}

} // namespace

class SelectTimbreDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void ListsSlotsByToneNameThenThePartLinesLast();
    void ASlotIsLoadedByProgramChangeOnThePartsChannel();
    void APartLineCopiesThatPartsTimbre();
    void SwitchingPartSendsNothingAndShowsThatPartsTone();
    void OkRereadsTheTimbresAndOnlyTheTouchedPartsTones();
    void CancelRestoresImageAndInstrument();
    void EditPostsTheTimbreWindowCommandAndKeepsTheChoice();
};

void SelectTimbreDialogTest::ListsSlotsByToneNameThenThePartLinesLast() {
    EditorRig rig;
    TimbreCase c(rig, 0);
    QCOMPARE(c.dialog.windowTitle(), QString("Select Timbre"));
    QCOMPARE(c.dialog.objectName(), QString("D_SELTIMBRE"));
    QCOMPARE(c.dialog.findChild<QGroupBox*>("200")->title(), QString("Part"));
    for (int part = 0; part < 8; ++part) {
        QCOMPARE(c.Radio(part)->text(), QString::number(part + 1));
    }
    QVERIFY(c.Radio(0)->isChecked());
    QCOMPARE(c.dialog.findChild<QPushButton*>("3")->text(), QString("&Edit"));
    QCOMPARE(c.label->text(), ToneTempName(rig, 0));

    const QStringList sorted = Lines(c.list);
    QCOMPARE(sorted.size(), 136);
    // The part lines follow the slots even while sorting is on. Sorted by text, they would land
    // among the tone names instead.
    for (int part = 0; part < 8; ++part) {
        QCOMPARE(sorted[128 + part], QString("PART %1 TIMBRE").arg(part + 1));
    }
    for (int i = 1; i < 128; ++i) {
        // Equal neighbours are allowed because several slots may use the same tone. Only the first
        // 128 lines take part in the sort.
        QVERIFY2(sorted[i - 1].toUpper() <= sorted[i].toUpper(), qPrintable(sorted[i]));
    }

    c.sorted->click();
    const QStringList inOrder = Lines(c.list);
    // A slot has no name of its own; it refers to a tone by group and number, and the line shows
    // that tone's name.
    const TimbreRef first = rig.memory.timbreMemory[0];
    const TimbreRef last = rig.memory.timbreMemory[127];
    QCOMPARE(inOrder[0], QString::fromLatin1(
                             ToneName(rig.memory.toneNames, first.toneGroup, first.toneNumber)) +
                             "   (A11)");
    // Slot 127 is 64 + 7 * 8 + 7, which gives B, 8, 8.
    QCOMPARE(inOrder[127],
             QString::fromLatin1(ToneName(rig.memory.toneNames, last.toneGroup, last.toneNumber)) +
                 "   (B88)");
    QCOMPARE(inOrder.mid(128), sorted.mid(128));
}

void SelectTimbreDialogTest::ASlotIsLoadedByProgramChangeOnThePartsChannel() {
    EditorRig rig;
    TimbreCase c(rig, 1);
    QVERIFY(c.Radio(1)->isChecked());
    c.Choose(64);
    const std::uint32_t channel = rig.link.partChannels[1];
    QCOMPARE(rig.midi.ButNotes(), (std::vector<std::uint32_t>{(0xC0 | channel) | 64 << 8}));
    // The first two bytes of a part's timbre name its tone by group and number.
    QCOMPARE(int(rig.memory.partTimbres[1].bytes[0]), 1);
    QCOMPARE(int(rig.memory.partTimbres[1].bytes[1]), 0);
    QCOMPARE(ToneAreasRead(Requests(rig.TakeSent())), (std::vector<int>{1}));
    // The part now plays the slot's tone, and the image holds it.
    const auto& tone = rig.memory.toneTemps[1];
    // Compares the whole record on both sides, so a read back that stopped early would show.
    QVERIFY(Bytes(tone.begin(), tone.end()) ==
            InstrumentBytes(rig, ToneTempAddress(1, 0), kToneRecordSize));
    QCOMPARE(c.label->text(), ToneTempName(rig, 1) + "  (A11 - 1)");
}

void SelectTimbreDialogTest::APartLineCopiesThatPartsTimbre() {
    EditorRig rig;
    // Set in the image only. The data set expected below equals these bytes, so the copy is taken
    // from the image and not asked of the instrument.
    rig.memory.partTimbres[2].bytes = {0, 9, 24, 50, 12, 1, 0};
    TimbreCase c(rig, 0);
    // The second round copies part 0 onto itself, when it already holds part 2's timbre. It still
    // sends one data set and reads the tone once.
    for (int source : {2, 0}) {
        const Bytes expected = Timbre(rig.memory, source);
        c.Choose(128 + source);
        const auto sent = rig.TakeSent();
        const auto sets = DataSets(sent);
        QCOMPARE(sets.size(), std::size_t{1});
        // The address of part 0, the target, in both rounds; the source part is never written.
        QCOMPARE(sets[0].address, SynthAddress{0x030000});
        QVERIFY(sets[0].data == expected);
        QVERIFY(Timbre(rig.memory, 0) == expected);
        QCOMPARE(ToneAreasRead(Requests(sent)), (std::vector<int>{0}));
        QVERIFY(rig.midi.ButNotes().empty());
    }
}

void SelectTimbreDialogTest::SwitchingPartSendsNothingAndShowsThatPartsTone() {
    EditorRig rig;
    TimbreCase c(rig, 0);
    ClickLine(c.list, 3);
    rig.TakeSent();
    // System exclusive and short messages are captured separately, so both must be emptied for the
    // checks after the switch to mean anything.
    rig.midi.shortSent.clear();
    c.Radio(5)->click();
    QCOMPARE(c.dialog.CurrentPart(), 5);
    QCOMPARE(c.label->text(), ToneTempName(rig, 5));
    // Qt keeps the current row and the selection apart, and both have to be cleared: the old line
    // was a choice for the other part.
    QCOMPARE(c.list->currentRow(), -1);
    QVERIFY(c.list->selectedItems().isEmpty());
    QVERIFY(rig.TakeSent().empty());
    QVERIFY(rig.midi.shortSent.empty());
}

void SelectTimbreDialogTest::OkRereadsTheTimbresAndOnlyTheTouchedPartsTones() {
    EditorRig rig;
    TimbreCase c(rig, 0);
    c.Choose(10);
    c.Radio(7)->click();
    c.Choose(11);
    // Bits 0 and 7 are set, 0x01 + 0x80, for the two parts that were given a timbre.
    QCOMPARE(c.dialog.TouchedParts(), std::uint16_t{0x81});
    // Drops the reads made by the choices themselves, so the requests below come from OK alone.
    rig.TakeSent();
    c.dialog.findChild<QPushButton*>("1")->click();
    const auto requests = Requests(rig.TakeSent());
    QVERIFY(std::count(requests.begin(), requests.end(), kTimbreTempStart) > 0);
    QCOMPARE(ToneAreasRead(requests), (std::vector<int>{0, 7}));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(c.editor.refreshes, 1);
}

void SelectTimbreDialogTest::CancelRestoresImageAndInstrument() {
    EditorRig rig;
    const SynthMemory before = rig.memory;
    const Bytes instrumentBefore = InstrumentBytes(rig, TimbreTempAddress(3), kPartTimbreSize);
    TimbreCase c(rig, 3);
    c.Choose(100);
    c.Choose(129);
    // Proves that the choices reached the instrument; otherwise the checks after Cancel would pass
    // without any restoring.
    QVERIFY(InstrumentBytes(rig, TimbreTempAddress(3), kPartTimbreSize) != instrumentBefore);
    c.dialog.findChild<QPushButton*>("2")->click();
    QVERIFY(!c.dialog.isVisible());
    QVERIFY(rig.memory.partTimbres[3].bytes == before.partTimbres[3].bytes);
    QVERIFY(rig.memory.toneTemps[3] == before.toneTemps[3]);
    QCOMPARE(InstrumentBytes(rig, TimbreTempAddress(3), kPartTimbreSize), instrumentBefore);
    const auto& tone = before.toneTemps[3];
    // The saved image serves as the expected instrument data, which relies on the two agreeing
    // before the dialog opened.
    QVERIFY(InstrumentBytes(rig, ToneTempAddress(3, 0), kToneRecordSize) ==
            Bytes(tone.begin(), tone.end()));
}

void SelectTimbreDialogTest::EditPostsTheTimbreWindowCommandAndKeepsTheChoice() {
    EditorRig rig;
    FrameCommandSpy spy(&rig.frame);
    TimbreCase c(rig, 4);
    c.Choose(20);
    const Bytes chosen = Timbre(rig.memory, 4);
    rig.TakeSent();
    c.dialog.findChild<QPushButton*>("3")->click();
    QVERIFY(!c.dialog.isVisible());
    QCOMPARE(c.dialog.result(), int(SelectDialog::kEdited));
    QCoreApplication::sendPostedEvents();
    // The command is posted and arrives only when the event queue runs. Part 4, counted from zero,
    // gives 3004.
    QCOMPARE(spy.commands, (std::vector<int>{3004}));
    QVERIFY(rig.TakeSent().empty()); // neither read back nor exchanged
    QVERIFY(Timbre(rig.memory, 4) == chosen);
    QCOMPARE(c.editor.refreshes, 0);
}

QTEST_MAIN(SelectTimbreDialogTest)
#include "SelectTimbreDialogTest.moc"
