/*
 * Drives the bank editor of the running program against small library files written to disk, then
 * checks what the editor shows, what reaches the instrument and what lands in a saved file. A
 * fixture writes the files, starts the program and begins a scan; the tests must wait for that
 * scan to end before they look up a row. From there a record goes from the scanned list into a
 * bank slot, and from the slot to the instrument or a file. Questions to the user are answered by
 * a prompter held in the rig, so an answer has to be set before the call that asks.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/collection/RecordFinder.h"
#include "core/history/History.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "gui/app/MainFrame.h"
#include "gui/state/CommandIds.h"
#include "gui/tools/BankWindow.h"
#include "gui/tools/CollectionWindow.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

namespace fs = std::filesystem;

// The name starts at offset 0, so the first byte of a tone slot in the instrument is the first
// letter of its name; the send test relies on this. The record is then filled with zeros up to the
// size of a memory slot.
Bytes Tone(const std::string& name, std::uint8_t seed) {
    Bytes tone = NamedRecord(kToneRecordSize, 0, name, seed);
    tone.resize(kToneMemorySlotSize, 0);
    return tone;
}

Bytes Patch(const std::string& name, std::uint8_t upperGroup, std::uint8_t upper) {
    Bytes patch = NamedRecord(kPatchRecordSize, kPatchName, name, 9);
    patch[kPatchLowerTone] = kGroupA;
    patch[kPatchLowerTone + 1] = 0;
    patch[kPatchUpperTone] = upperGroup;
    patch[kPatchUpperTone + 1] = upper;
    return patch;
}

// The program with its Collection window scanned over three old banks: two
// with tone memory, one patch that plays a memory tone of its own file, and
// a file of one patch that plays a memory tone the file does not hold.
struct BankFixture {
    BankFixture() {
        // Set before StartUp, so the program starts with its data directory inside the rig's
        // temporary one; the destructor clears it again for the next test.
        qputenv("VARNOCK_DATA_DIR", rig.dir.path().toUtf8());
        fs::create_directories(library);
        WriteBytes(library / "a.syx",
                   Concat({DataSet(ToneMemoryAddress(0), Tone("Bell A    ", 1)),
                           DataSet(ToneMemoryAddress(1), Tone("Pad A     ", 2)),
                           DataSet(PatchMemoryAddress(0), Patch("Pad Patch       ", kGroupI, 1))}));
        WriteBytes(library / "b.syx",
                   Concat({DataSet(ToneMemoryAddress(0), Tone("Bass B    ", 3)),
                           DataSet(ToneMemoryAddress(4), Tone("Lead B    ", 4))}));
        WriteBytes(library / "c.syx",
                   DataSet(PatchMemoryAddress(9), Patch("Lost Patch      ", kGroupI, 6)));
        // On a failed start the window stays null, which the tests check before they use anything
        // else.
        if (!rig.StartUp()) {
            return;
        }
        // With this question off, a send that has nothing else to ask runs without a prompt, and
        // the prompts can be counted exactly.
        rig.session->state.askBeforeOverwrite = false;
        rig.Frame().Command(CommandId::kCollection);
        for (QWidget* widget : rig.Frame().findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<CollectionWindow*>(widget)) {
                window = found;
            }
        }
        if (window) {
            window->SetFolders({QString::fromStdString(library.string())});
            // The scan may still be running when the constructor returns, hence the wait on
            // Scanning() at the top of the tests.
            window->StartScan();
        }
    }
    ~BankFixture() { qunsetenv("VARNOCK_DATA_DIR"); }

    // Names are matched without the padding they were written with: "Bell A    " in the file is
    // found as "Bell A". Gives -1 when no row has both the kind and the name.
    int Row(RecordKind kind, const std::string& name) const {
        for (int row = 0; row < window->Model().rowCount(); ++row) {
            const IndexedRecord& record = window->Model().Record(row);
            if (record.kind == kind && record.name == name) {
                return row;
            }
        }
        return -1;
    }

    void Select(RecordKind kind, const std::string& name) {
        const int row = Row(kind, name);
        QVERIFY2(row >= 0, name.c_str());
        window->setFocus();
        // ClearAndSelect drops the former selection, so the add that follows takes this one
        // record.
        window->View()->selectionModel()->setCurrentIndex(window->Model().index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }

    // Chosen in the list, then Alt+K, whose button clicks a moment later.
    void AddByKeyboard(RecordKind kind, const std::string& name) {
        Select(kind, name);
        // Read before the key press, because a change of the status text is the sign that the
        // delayed click has happened. An add that left the same text would run into the timeout.
        const QString before = window->BankEditor().Status();
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(window, Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(window->BankEditor().Status() != before);
    }

    std::uint8_t InstrumentByte(SynthAddress address) { return rig.InstrumentByte(address); }

    // Must stay ahead of library, whose initializer reads rig.dir; members are built in the order
    // they are declared.
    ShellRig rig;
    fs::path library = fs::path(rig.dir.path().toStdString()) / "library";
    CollectionWindow* window = nullptr;
};

// An empty slot gives an empty string.
std::string Name(const BankWindow& bank, BankArea area, int slot) {
    const std::optional<BankEntry>& entry = bank.Contents().At(area, slot);
    return entry ? entry->name : "";
}

QString Cell(const BankWindow& bank, BankArea area, int slot, int column) {
    const QAbstractItemModel* model = bank.View(area)->model();
    return model->data(model->index(slot, column), Qt::DisplayRole).toString();
}

} // namespace

class BankWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void ABankBuiltByKeyboardIsSentAsOneUndoableLoad();
    void AReferenceThatCannotBeKeptIsAskedAboutBeforeItGoesOut();
};

// Four tones from two banks and a patch, one by one from the keyboard; the
// patch's tone is moved and the patch follows it; the send is one step of
// the history that Undo takes back.
void BankWindowTest::ABankBuiltByKeyboardIsSentAsOneUndoableLoad() {
    BankFixture f;
    QVERIFY(f.window);
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->Scanning(), 10000);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    // The order decides the slots: Bass B goes to i01, Lead B to i02, Bell A to i03 and Pad A to
    // i04. Pad A was i02 in its own file, so the patch's reference has to change to keep its
    // sound.
    for (const char* name : {"Bass B", "Lead B", "Bell A", "Pad A"}) {
        f.AddByKeyboard(RecordKind::Tone, name);
    }
    f.AddByKeyboard(RecordKind::Patch, "Pad Patch");
    BankWindow& bank = f.window->BankEditor();
    QVERIFY(bank.isVisible());
    QCOMPARE(Name(bank, BankArea::Tones, 0), std::string("Bass B"));
    QCOMPARE(Name(bank, BankArea::Tones, 3), std::string("Pad A"));
    // The source column keeps the place in the file, i02, although the tone now sits in i04.
    QCOMPARE(Cell(bank, BankArea::Tones, 3, BankSlotModel::kFrom),
             QString("a.syx, tone memory i02"));
    QCOMPARE(Name(bank, BankArea::Patches, 0), std::string("Pad Patch"));
    QCOMPARE(bank.Status(), QString("1 patch in A11 - 1."));
    QCOMPARE(Cell(bank, BankArea::Patches, 0, BankSlotModel::kTones),
             QString("lower tone a01 AcouPiano1, upper tone i04 Pad A"));

    // Cut i04 and paste it on i64: the patch's upper tone goes with it.
    bank.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &bank);
    bank.Tabs()->setCurrentIndex(static_cast<int>(BankArea::Tones));
    QTableView* tones = bank.View(BankArea::Tones);
    tones->setFocus();
    bank.SetCurrentSlot(BankArea::Tones, 3);
    QTest::keyClick(tones, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(bank.Status(),
             QString("Moving i04 \"Pad A\": choose its new slot and paste it there."));
    // Ctrl+End goes to the last row, index 63, which is shown as i64.
    QTest::keyClick(tones, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bank.CurrentSlot(BankArea::Tones), 63);
    QTest::keyClick(tones, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Name(bank, BankArea::Tones, 63), std::string("Pad A"));
    QVERIFY(!bank.Contents().At(BankArea::Tones, 3));
    QCOMPARE(bank.Status(), QString("i04 \"Pad A\" moved to i64."));
    QCOMPARE(Cell(bank, BankArea::Patches, 0, BankSlotModel::kTones),
             QString("lower tone a01 AcouPiano1, upper tone i64 Pad A"));

    // Read before the send: two bytes it will overwrite, to compare after Undo, and one in the
    // emptied slot i04, which it must leave alone.
    const std::uint8_t oldTone = f.InstrumentByte(ToneMemoryAddress(63));
    const std::uint8_t oldPatch = f.InstrumentByte(PatchMemoryAddress(0) + kPatchUpperTone + 1);
    const std::uint8_t oldEmpty = f.InstrumentByte(ToneMemoryAddress(3));
    // Held by reference, so the steps added by the send are seen through it.
    const History& history = f.rig.session->history;
    const std::size_t steps = history.Steps().size();
    f.rig.prompter.ClearPrompts();
    QVERIFY(bank.Send());
    QVERIFY(f.rig.prompter.Prompts().empty());
    QCOMPARE(f.InstrumentByte(ToneMemoryAddress(63)), std::uint8_t{'P'});
    QCOMPARE(f.InstrumentByte(ToneMemoryAddress(0)), std::uint8_t{'B'});
    QCOMPARE(f.InstrumentByte(PatchMemoryAddress(0) + kPatchUpperTone), std::uint8_t{kGroupI});
    // The file had tone number 1 here; 63 is i64 counted from zero, so the patch goes out with the
    // reference that follows the moved tone.
    QCOMPARE(f.InstrumentByte(PatchMemoryAddress(0) + kPatchUpperTone + 1), std::uint8_t{63});
    // An empty slot sends nothing: the instrument keeps its tone.
    QCOMPARE(f.InstrumentByte(ToneMemoryAddress(3)), oldEmpty);
    // Four tones and a patch make a single step. Its label joins neighbouring slots, i01-i03, and
    // leaves out the empty i04.
    QCOMPARE(history.Steps().size(), steps + 1);
    QCOMPARE(history.Steps().back().label,
             std::string("Load bank: patch memory A11, tone memory i01-i03, i64"));
    QVERIFY2(bank.Status().startsWith("Sent bank: "), qPrintable(bank.Status()));

    // One Undo must bring back both the tone and the patch.
    f.rig.Frame().Command(CommandId::kUndo);
    QCOMPARE(f.InstrumentByte(ToneMemoryAddress(63)), oldTone);
    QCOMPARE(f.InstrumentByte(PatchMemoryAddress(0) + kPatchUpperTone + 1), oldPatch);
}

// A patch dragged in whose file does not hold its tone: the list says so,
// the send asks and sends nothing on No, and a save on Yes writes the patch
// with its reference as it was.
void BankWindowTest::AReferenceThatCannotBeKeptIsAskedAboutBeforeItGoesOut() {
    BankFixture f;
    QVERIFY(f.window);
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->Scanning(), 10000);
    const int row = f.Row(RecordKind::Patch, "Lost Patch");
    QVERIFY(row >= 0);
    // mimeData hands over a new object that the caller owns, and dropMimeData does not take it.
    std::unique_ptr<QMimeData> dragged(
        f.window->Model().mimeData({f.window->Model().index(row, CollectionModel::kName)}));
    BankWindow& bank = f.window->BankEditor();
    QAbstractItemModel* patches = bank.View(BankArea::Patches)->model();
    // Row and column -1 with a valid parent is Qt's form for a drop right on an item, here slot 5,
    // shown as A16 - 6.
    QVERIFY(patches->dropMimeData(dragged.get(), Qt::CopyAction, -1, -1, patches->index(5, 0)));
    QCOMPARE(Name(bank, BankArea::Patches, 5), std::string("Lost Patch"));
    QCOMPARE(Cell(bank, BankArea::Patches, 5, BankSlotModel::kNote),
             QString("its upper tone i07 is not in c.syx, so which sound it means is not known; "
                     "it plays whatever i07 holds"));
    QCOMPARE(bank.Status(), QString("1 patch in A16 - 6. 1 tone reference cannot be kept: see "
                                    "the Note column."));

    // Dragged from its slot onto another, it moves there.
    std::unique_ptr<QMimeData> slot(patches->mimeData({patches->index(5, BankSlotModel::kName)}));
    // The action is still CopyAction, yet slot 5 must be empty afterwards: a drag within the bank
    // moves the patch.
    QVERIFY(patches->dropMimeData(slot.get(), Qt::CopyAction, -1, -1, patches->index(1, 0)));
    QCOMPARE(Name(bank, BankArea::Patches, 1), std::string("Lost Patch"));
    QVERIFY(!bank.Contents().At(BankArea::Patches, 5));
    QCOMPARE(bank.Status(), QString("A16 - 6 \"Lost Patch\" moved to A12 - 2. 1 tone reference "
                                    "cannot be kept: see the Note column."));

    const std::size_t steps = f.rig.session->history.Steps().size();
    const std::uint8_t before = f.InstrumentByte(PatchMemoryAddress(1) + kPatchName);
    f.rig.prompter.ClearPrompts();
    // Set before Send, which asks and returns within the one call.
    f.rig.prompter.Answer(PromptButton::No);
    QVERIFY(!bank.Send());
    QCOMPARE(f.rig.prompter.Prompts().size(), 1u);
    QCOMPARE(f.rig.prompter.Prompts()[0].text,
             std::string("These tone references of the bank cannot be kept:\nPatch A12 - 2 \"Lost "
                         "Patch\": its upper tone i07 is not in c.syx, so which sound it means is "
                         "not known; it plays whatever i07 holds.\n\nSend the bank all the same?"));
    // After No, neither the history nor the first letter of the patch name in the instrument has
    // changed.
    QCOMPARE(f.rig.session->history.Steps().size(), steps);
    QCOMPARE(f.InstrumentByte(PatchMemoryAddress(1) + kPatchName), before);

    const QString path = f.rig.dir.filePath("built.syx");
    f.rig.prompter.Answer(PromptButton::Yes);
    QVERIFY(bank.SaveAs(path));
    LibraryList saved;
    LibraryState state;
    // Read back by the library reader and not by the bank window, so the file itself is checked.
    QCOMPARE(ReadLibraryFile(saved, state, nullptr, path.toStdString()), FileStatus::Read);
    const std::vector<CollectionRecord> records = FindRecords(saved);
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].position, std::string("patch A12 - 2"));
    QCOMPARE(records[0].bytes, Patch("Lost Patch      ", kGroupI, 6));

    // Opened again, the saved bank is as it was; opening asks before it
    // replaces what the bank holds.
    f.rig.prompter.ClearPrompts();
    f.rig.prompter.Answer(PromptButton::No);
    QVERIFY(!bank.OpenFile(path));
    f.rig.prompter.Answer(PromptButton::Yes);
    QVERIFY(bank.OpenFile(path));
    // Both tries ask, the refused one and the accepted one, counted from the clearing above.
    QCOMPARE(f.rig.prompter.Prompts().size(), 2u);
    QCOMPARE(bank.Status(), QString("Opened built.syx: 1 record. 1 tone reference cannot be kept: "
                                    "see the Note column."));
    QCOMPARE(Name(bank, BankArea::Patches, 1), std::string("Lost Patch"));
    // The source is now the opened file and the slot saved in it, no longer c.syx.
    QCOMPARE(Cell(bank, BankArea::Patches, 1, BankSlotModel::kFrom),
             QString("built.syx, patch A12 - 2"));
}

// Supplies main, which creates the application object and runs the private slots. The moc file has
// to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(BankWindowTest)
#include "BankWindowTest.moc"
