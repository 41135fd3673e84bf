/*
 * Drives the patch selection dialog on an EditorRig and checks what a choice, OK, Cancel and a
 * double click do to each side. The tests compare three things: the program's memory image in
 * rig.memory, the bytes held by the rig's instrument, and the captured MIDI traffic. A choice here
 * goes out as a program change and alters only the instrument; the image follows when OK reads the
 * patch back. PatchCase opens the dialog and looks up its widgets, and the tests then click by
 * row, so they switch sorting off first to make row and slot number the same. Taking the sent
 * traffic empties it, so each take covers what happened since the last one.
 */
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>

#include "core/instrument/InstrumentMemory.h"
#include "gui/dialogs/SelectPatchDialog.h"
#include "gui/editors/PatchWindow.h"
#include "tests/support/gui/SelectionRig.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Changes the name in the image's summaries only, not in the instrument. A name of
// kPatchNameLength characters or more is cut there, and strncpy then adds no terminator.
void NamePatch(SynthMemory& memory, int slot, const char* name) {
    auto& stored = memory.patchSummaries[static_cast<std::size_t>(slot)].name;
    stored.fill(0);
    std::strncpy(stored.data(), name, kPatchNameLength);
}

// Reads the name from the instrument rather than the image, so a test can see which patch is
// sounding while the image still holds the old one.
QString PatchTempName(EditorRig& rig) {
    QString name;
    for (int i = 0; i < kPatchNameLength; ++i) {
        name += QChar(rig.InstrumentByte(OffsetAddress(kPatchTempStart, kPatchName + i)));
    }
    return name;
}

// Gives the expected value for PatchTempName: after slot n is chosen, both must return the same
// text.
QString SlotName(EditorRig& rig, int slot) {
    QString name;
    for (int i = 0; i < kPatchNameLength; ++i) {
        name += QChar(rig.InstrumentByte(
            OffsetAddress(PatchMemoryAddress(slot), static_cast<std::uint32_t>(kPatchName + i))));
    }
    return name;
}

// The dialog is given the editor's address, so editor must stay declared before dialog. Members
// are built in that order and destroyed in reverse, which keeps the editor alive for as long as
// the dialog.
struct PatchCase {
    explicit PatchCase(EditorRig& rig)
        : editor(&rig.frame, rig.state, rig.memory),
          dialog(&editor, rig.state, rig.link, rig.memory) {
        ChannelsFromInstrument(rig);
        dialog.show();
        // The object names are numbers in string form. findChild returns null for a name that does
        // not exist, and the tests use these pointers unchecked. The widgets belong to the dialog,
        // so the pointers end with the case.
        list = dialog.findChild<QListWidget*>("101");
        sorted = dialog.findChild<QCheckBox*>("201");
        label = dialog.findChild<QLabel*>("401");
    }
    ParentEditor editor;
    SelectPatchDialog dialog;
    QListWidget* list;
    QCheckBox* sorted;
    QLabel* label;
};

} // namespace

// Qt Test runs each private slot as one test. Every slot builds its own rig, so none depends on
// what another left behind.
class SelectPatchDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void OpensSortedByNameIgnoringCaseEveryTime();
    void ChoosingSendsAProgramChangeOnPartOnesChannel();
    void OkReadsThePatchBackAndTheEditorRedrawsAfterwards();
    void CancelPutsBackThePatchFromBeforeTheFirstChoice();
    void DoubleClickChoosesAndCloses();
    void HelpTopicIsTheDialogsWhileItIsOpen();
    void PatchWindowChangeOpensIt();
};

// Four slots get distinct names and the other 124 share "Zz", so the first four sorted lines and
// the last one are known. A case-sensitive sort would put "Bass 2" before "bass", because capitals
// have lower codes. The second opening follows one that left the box unchecked, which shows that
// the setting does not carry over.
void SelectPatchDialogTest::OpensSortedByNameIgnoringCaseEveryTime() {
    EditorRig rig(SynthMode::Performance);
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        NamePatch(rig.memory, slot, "Zz");
    }
    NamePatch(rig.memory, 40, "Organ");
    NamePatch(rig.memory, 2, "bass");
    NamePatch(rig.memory, 90, "Brass");
    NamePatch(rig.memory, 7, "Bass 2");
    for (int opening = 0; opening < 2; ++opening) {
        PatchCase c(rig);
        QCOMPARE(c.dialog.windowTitle(), QString("Select Patch"));
        QCOMPARE(c.dialog.objectName(), QString("D_SELPATCH"));
        QCOMPARE(c.sorted->text(), QString("&Sorted"));
        QVERIFY(c.sorted->isChecked());
        const QStringList lines = Lines(c.list);
        QCOMPARE(lines.size(), 128);
        QCOMPARE(lines.mid(0, 4), (QStringList{"bass", "Bass 2", "Brass", "Organ"}));
        QCOMPARE(lines.last(), QString("Zz"));
        QCOMPARE(c.label->text(), PatchTempName(rig));
        QCOMPARE(c.dialog.findChild<QPushButton*>("1")->text(), QString("&OK"));
        QCOMPARE(c.dialog.findChild<QPushButton*>("2")->text(), QString("&Cancel"));
        QCOMPARE(c.dialog.findChild<QPushButton*>("241")->text(), QString("&Help"));
        QVERIFY(!c.dialog.findChild<QPushButton*>("3"));

        c.sorted->click(); // off: slot order, nothing sent
        QCOMPARE(Lines(c.list).at(2), QString("bass"));
        QCOMPARE(Lines(c.list).at(40), QString("Organ"));
        QVERIFY(rig.midi.shortSent.empty());
        QVERIFY(rig.TakeSent().empty());
        c.dialog.reject();
        // Drains the traffic so the second pass starts empty. rig.midi.shortSent is not cleared,
        // so that pass also proves that rejecting without a choice sent no short message.
        rig.TakeSent();
    }
}

void SelectPatchDialogTest::ChoosingSendsAProgramChangeOnPartOnesChannel() {
    EditorRig rig(SynthMode::Performance);
    PatchCase c(rig);
    const auto before = rig.memory.patchTemp;
    c.sorted->click();
    ClickLine(c.list, 70);
    const std::uint32_t channel = rig.link.partChannels[0];
    // A short message holds the status in its low byte and the first data byte above it. Slot 70
    // is 0x46, so on channel 0 the value is 0x46C0. The shift binds tighter than the bitwise or.
    QCOMPARE(rig.midi.ButNotes(), (std::vector<std::uint32_t>{(0xC0 | channel) | 70 << 8}));
    // The audition follows on the same channel.
    QCOMPARE(rig.midi.shortSent.size(), std::size_t{2});
    QCOMPARE(rig.midi.shortSent[1] & 0xFF, 0x90 | channel);
    // Slots count in groups of 64, then rows of 8: 70 is 64 + 0 * 8 + 6, which gives B, 1, 7. The
    // second number is the slot counted from one.
    QCOMPARE(c.label->text(), c.list->item(70)->text() + "  (B17 - 71)");
    QCOMPARE(PatchTempName(rig), SlotName(rig, 70)); // heard at once
    QVERIFY(rig.memory.patchTemp == before);         // the image waits for OK
    QVERIFY(rig.TakeSent().empty());
    // One bit per part, with part 0 in the lowest bit.
    QCOMPARE(c.dialog.TouchedParts(), std::uint16_t{1});

    // Sorting again rebuilds the list only: the choice stays in the instrument.
    c.sorted->click();
    QCOMPARE(c.list->count(), 128);
    QVERIFY(c.list->selectedItems().isEmpty());
    QCOMPARE(rig.midi.ButNotes().size(), std::size_t{1});
    QVERIFY(rig.TakeSent().empty());
    QCOMPARE(PatchTempName(rig), SlotName(rig, 70));
}

void SelectPatchDialogTest::OkReadsThePatchBackAndTheEditorRedrawsAfterwards() {
    EditorRig rig(SynthMode::Performance);
    PatchCase c(rig);
    c.sorted->click();
    ClickLine(c.list, 5);
    c.dialog.findChild<QPushButton*>("1")->click();
    QVERIFY(!c.dialog.isVisible());
    QCOMPARE(c.dialog.result(), int(QDialog::Accepted));
    const auto requests = Requests(rig.TakeSent());
    QVERIFY(std::count(requests.begin(), requests.end(), kPatchTempStart) > 0);
    QCOMPARE(ToneAreasRead(requests), (std::vector<int>{0, 1}));
    // The redraw is posted, not called directly, so the count stays 0 until the event queue is
    // run.
    QCOMPARE(c.editor.refreshes, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(c.editor.refreshes, 1);
    // Compares the image the editor saw during its redraw with the final one. They match only if
    // the read back finished before the redraw.
    QVERIFY(c.editor.seenAtRefresh.patchTemp == rig.memory.patchTemp);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.memory.patchTemp.data()) + kPatchName,
                        kPatchNameLength),
             SlotName(rig, 5).toLatin1());
}

// Makes three choices before cancelling, so restoring the state before the last choice, rather
// than before the first, would fail.
void SelectPatchDialogTest::CancelPutsBackThePatchFromBeforeTheFirstChoice() {
    EditorRig rig(SynthMode::Performance);
    const QString original = PatchTempName(rig);
    const auto patch = rig.memory.patchTemp;
    const auto upper = rig.memory.toneTemps[0];
    const auto lower = rig.memory.toneTemps[1];
    PatchCase c(rig);
    c.sorted->click();
    for (int slot : {3, 60, 100}) {
        ClickLine(c.list, slot);
    }
    QCOMPARE(rig.midi.ButNotes().size(), std::size_t{3});
    QCOMPARE(PatchTempName(rig), SlotName(rig, 100));

    QTest::keyClick(&c.dialog, Qt::Key_Escape);
    QVERIFY(!c.dialog.isVisible());
    // Each choice's note ended, the last one as the dialog went.
    const auto notes = [&](std::uint32_t status) {
        // Masking with 0xF0 drops the channel and leaves the message kind, so notes are counted on
        // whatever channel they went out.
        return std::count_if(rig.midi.shortSent.begin(), rig.midi.shortSent.end(),
                             [status](std::uint32_t m) { return (m & 0xF0) == status; });
    };
    QCOMPARE(notes(0x90), 3);
    QCOMPARE(notes(0x80), 3);
    const auto sets = rig.TakeDataSets();
    // The count and order are both fixed: the patch first, then the tones of parts 0 and 1, each
    // equal to the image saved before the dialog opened.
    QCOMPARE(sets.size(), std::size_t{3});
    QCOMPARE(sets[0].address, kPatchTempStart);
    QVERIFY(sets[0].data == Bytes(patch.begin(), patch.end()));
    QCOMPARE(sets[1].address, ToneTempAddress(0, 0));
    QVERIFY(sets[1].data == Bytes(upper.begin(), upper.end()));
    QCOMPARE(sets[2].address, ToneTempAddress(1, 0));
    QVERIFY(sets[2].data == Bytes(lower.begin(), lower.end()));
    QCOMPARE(PatchTempName(rig), original);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(c.editor.refreshes, 0);
}

void SelectPatchDialogTest::DoubleClickChoosesAndCloses() {
    EditorRig rig(SynthMode::Performance);
    PatchCase c(rig);
    c.sorted->click();
    DoubleClickLine(c.list, 9);
    QTRY_VERIFY(!c.dialog.isVisible());
    QCOMPARE(c.dialog.result(), int(QDialog::Accepted));
    // Without this check the loop below would pass on an empty list. The number of program changes
    // is left open, as long as each one carries slot 9.
    QVERIFY(!rig.midi.ButNotes().empty());
    for (std::uint32_t sent : rig.midi.ButNotes()) {
        QCOMPARE(sent >> 8, 9u);
    }
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.memory.patchTemp.data()) + kPatchName,
                        kPatchNameLength),
             SlotName(rig, 9).toLatin1());
}

void SelectPatchDialogTest::HelpTopicIsTheDialogsWhileItIsOpen() {
    EditorRig rig(SynthMode::Performance);
    {
        PatchCase c(rig);
        QCOMPARE(rig.state.helpContext, 864u);
        c.dialog.reject();
    }
    // Read after the inner scope has destroyed both the dialog and its editor, so this is the
    // value left once they are gone.
    QCOMPARE(rig.state.helpContext, 555u);
}

void SelectPatchDialogTest::PatchWindowChangeOpensIt() {
    EditorRig rig(SynthMode::Performance);
    ChannelsFromInstrument(rig);
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    bool opened = false;
    // Must be registered before the click below. The checks after that click expect the dialog to
    // have been opened, used and closed by then, and opened stays false if the handler never ran.
    WhenShown<SelectPatchDialog>([&](SelectPatchDialog* dialog) {
        opened = dialog->parentWidget() == &window;
        auto* list = dialog->findChild<QListWidget*>("101");
        dialog->findChild<QCheckBox*>("201")->click();
        ClickLine(list, 12);
        dialog->findChild<QPushButton*>("1")->click();
    });
    window.findChild<QPushButton*>("1")->click();
    QVERIFY(opened);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.memory.patchTemp.data()) + kPatchName,
                        kPatchNameLength),
             SlotName(rig, 12).toLatin1());
    QCOMPARE(rig.state.helpContext, PatchWindow::kHelpContext);
}

QTEST_MAIN(SelectPatchDialogTest)
#include "SelectPatchDialogTest.moc"
