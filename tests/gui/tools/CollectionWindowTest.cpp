/*
 * Drives the collection window from sound files on disk to the instrument's memory: records are
 * written into a temporary library folder, scanned into an index, and the list that results is
 * filtered, auditioned, stored, compared and exported. Tests of the window alone build a
 * CollectionFixture, write their files, call Scan and then act on the window. Tests that need menu
 * commands, the history or an editor start the program through a ShellRig, with VARNOCK_DATA_DIR
 * set beforehand. What is sent is checked twice, in the program's memory image and in the virtual
 * instrument. Modal boxes block the caller, so their answers are queued in the prompter or a timer
 * is started before the click.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneNames.h"
#include "core/synth/ToneRecord.h"
#include "gui/app/MainFrame.h"
#include "gui/state/CommandIds.h"
#include "gui/state/EditorWindow.h"
#include "gui/tools/CollectionWindow.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

namespace fs = std::filesystem;

// The seed sets the sound and the name is kept apart from it: "Warm Pad" and "My Pad" made with
// seed 7 count as two copies of one sound. Names are passed padded with blanks to ten characters.
Bytes ToneSet(SynthAddress address, const std::string& name, std::uint8_t seed) {
    return DataSet(address, NamedRecord(kToneRecordSize, 0, name, seed));
}

// Of an EditorRig or a ShellRig.
template <typename Rig> Bytes InstrumentBytes(Rig& rig, SynthAddress start, int count) {
    // Reads one byte at a time through OffsetAddress instead of adding i to start. Roland
    // addresses carry seven bits in each byte, so plain addition would run into addresses that do
    // not exist once the low byte passes 0x7F.
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(rig.InstrumentByte(OffsetAddress(start, static_cast<std::uint32_t>(i))));
    }
    return bytes;
}

// What the instrument holds in tone temporary area 1.
template <typename Rig> ToneRecord InstrumentTone(Rig& rig) {
    ToneRecord tone{};
    // The program keeps its own image of this area in memory.toneTemps[0]. Tests compare both with
    // the expected tone, so that an image changed without sending, or the reverse, shows up.
    const Bytes bytes = InstrumentBytes(rig, ToneTempAddress(0, 0), kToneRecordSize);
    std::copy(bytes.begin(), bytes.end(), tone.begin());
    return tone;
}

// Compares the whole text with its ampersand, so Cancel has to be asked for as "&Cancel". The
// first match wins, and nullptr comes back when no button below the window has that text.
QPushButton* Button(const QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Takes any widget, so it serves the collection window and the modal save dialog alike.
QPushButton* OkButton(const QWidget& window) {
    return Button(window, "&OK");
}

// Searches the frame's widgets at every depth. A nullptr tells that no collection window exists
// below the frame, which is what the last test expects after the index was refused.
CollectionWindow* FindCollection(const QWidget& frame) {
    for (QWidget* child : frame.findChildren<QWidget*>()) {
        if (auto* window = dynamic_cast<CollectionWindow*>(child)) {
            return window;
        }
    }
    return nullptr;
}

// A window over the virtual D-10, with its index and library in a folder of
// its own.
struct CollectionFixture {
    // The members are built before this body runs, so the temporary folder already exists when the
    // library folder is made in it.
    CollectionFixture() { fs::create_directories(Library()); }

    // The library is a subfolder of its own. The index, the settings file and the exported files
    // lie beside it, so a later scan of the library does not pick up what a test has exported.
    fs::path Library() const { return fs::path(dir.path().toStdString()) / "library"; }
    std::string DatabasePath() const { return dir.filePath("collection.sqlite").toStdString(); }

    // Opens the index and scans the library folder to the end.
    void Scan() {
        // May be called more than once on a fixture: it opens the same index again, so records and
        // marks from the earlier scan are still there. A failed check here leaves this helper but
        // not the test that called it.
        QVERIFY(window.Open(DatabasePath()));
        window.SetFolders({QString::fromStdString(Library().string())});
        window.StartScan();
        // Checked straight after the start because the scan goes on after StartScan returns, even
        // for an empty library. The wait below runs the event loop until the scan ends, for ten
        // seconds at most.
        QVERIFY(window.Scanning());
        QTRY_VERIFY_WITH_TIMEOUT(!window.Scanning(), 10000);
    }

    // Looks through the list as it is filtered and ordered now, so a row number holds until the
    // next search or scan. Names are compared without their padding: "Second", not "Second    ".
    // An absent name gives -1.
    int Row(const std::string& name) const {
        for (int row = 0; row < window.Model().rowCount(); ++row) {
            if (window.Model().Record(row).name == name) {
                return row;
            }
        }
        return -1;
    }

    // Takes the names as displayed and sorts them, so that tests of what is listed do not depend
    // on the order of the list. The sort goes by character code, with capitals before small
    // letters: "PAD BRASS" comes before "Pad".
    QStringList Names() const {
        QStringList names;
        const CollectionModel& model = window.Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            names
                << model.data(model.index(row, CollectionModel::kName), Qt::DisplayRole).toString();
        }
        names.sort();
        return names;
    }

    // Replaces the selection with the whole row, which is what makes the window audition the
    // record. Row -1 gives an invalid index and so leaves nothing selected.
    void SelectRow(int row) {
        window.View()->selectionModel()->setCurrentIndex(window.Model().index(row, 0),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }

    // The order of these members matters. The window holds on to parts of the rig and its settings
    // path lies in dir, so both must be built before it, and being destroyed in reverse order they
    // outlast it.
    QTemporaryDir dir;
    EditorRig rig;
    CollectionWindow window{rig.link, rig.memory, rig.state, rig.prompter,
                            dir.filePath("QUILLAN.INI")};
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the test of the same name. Each test builds a rig and a temporary folder of its own, so none
// depends on what another left behind.
class CollectionWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void ScanShowsTheRecordsAndTheFiltersNarrowThem();
    void AScanCountsRecordsAndListsTheFilesNotRead();
    void DuplicateGroupsAreShadedApart();
    void NamesAndPlacesAreShownWhole();
    void TheWindowFitsTheScreen();
    void TheFolderTreeNarrowsTheListToAFolderAndBelow();
    void FavouritesAndCommentsStayInTheIndexAndExportAsABank();
    void ChoosingAToneSoundsItAndCancelPutsBackTheArea();
    void TimbresAndPatchesSoundInTheirAreasAndCancelPutsThemBack_data();
    void TimbresAndPatchesSoundInTheirAreasAndCancelPutsThemBack();
    void StoreWritesTheAuditionedToneIntoTheSlotAndKeepsIt();
    void KeepingAnAuditionIsOneHistoryStepAndAuditionsAreNone();
    void AnAuditionAndItsCancelRefreshTheEditorBehind();
    void ExportWritesTheSelectedRecordsInListOrder();
    void ExportPlacesRecordsOfOneSlotApartAndSaysWhere();
    void CategoriesFilterAndAreSetInTheList();
    void ALongListComesInPagesTheFirstAtOnce();
    void SimilarSoundsComeNearestFirstWithTheirLikeness();
    void CompareTellsTheParametersThatDiffer();
    void ATimbreIsComparedWithItsPartFieldByField();
    void AnIndexThatCannotBeUsedGivesABox_data();
    void AnIndexThatCannotBeUsedGivesABox();
    void TheProgramGoesOnWithoutAnIndexAndTriesAgainNextTime();
};

// The filters are added one after another without clearing the earlier ones, so each expected list
// is a narrowing of the one before or a change of one filter among several.
void CollectionWindowTest::ScanShowsTheRecordsAndTheFiltersNarrowThem() {
    CollectionFixture c;
    // A folder below the library, with a blank in its name, has to be scanned as well.
    fs::create_directories(c.Library() / "sub dir");
    WriteBytes(c.Library() / "a.syx", Concat({ToneSet(kToneMemoryStart, "Warm Pad  ", 7),
                                              ToneSet(kToneMemoryStart + 0x200, "Cold Lead ", 9)}));
    WriteBytes(c.Library() / "sub dir" / "b.syx",
               Concat({ToneSet(kToneMemoryStart, "My Pad    ", 7),
                       DataSet(kPatchTempStart, NamedRecord(38, 21, "PAD BRASS       ", 3))}));
    c.Scan();
    QCOMPARE(c.Names(), (QStringList{"Cold Lead", "My Pad", "PAD BRASS", "Warm Pad"}));
    QCOMPARE(c.rig.prompter.Prompts().size(), 0u);

    auto* search = c.window.findChild<QLineEdit*>("search");
    // Typed in mixed case to show that the search ignores case and matches anywhere in the name:
    // "pA" finds "My Pad", "PAD BRASS" and "Warm Pad" but not "Cold Lead".
    QTest::keyClicks(search, "pA");
    QCOMPARE(c.Names(), (QStringList{"My Pad", "PAD BRASS", "Warm Pad"}));
    // Without an object name findChild gives the first combo box it meets, which has to be the
    // filter by kind. The window has a second one for the categories.
    c.window.findChild<QComboBox*>()->setCurrentText("patch");
    QCOMPARE(c.Names(), (QStringList{"PAD BRASS"}));
    c.window.findChild<QComboBox*>()->setCurrentText("tone");
    // The first check box is the one for duplicates. The text "pA" and the kind "tone" still
    // apply, and the two tones left were both made with seed 7, so both stay and each row counts 2
    // copies.
    c.window.findChild<QCheckBox*>()->setChecked(true);
    QCOMPARE(c.Names(), (QStringList{"My Pad", "Warm Pad"}));
    QCOMPARE(
        c.window.Model().data(c.window.Model().index(0, CollectionModel::kCopies), Qt::DisplayRole),
        QVariant(2));
}

// The status counts what the list shows, records; the files not read can be
// opened to see which and why.
void CollectionWindowTest::AScanCountsRecordsAndListsTheFilesNotRead() {
    CollectionFixture c;
    WriteBytes(c.Library() / "a.syx", Concat({ToneSet(kToneMemoryStart, "Warm Pad  ", 7),
                                              ToneSet(kToneMemoryStart + 0x200, "Cold Lead ", 9),
                                              ToneSet(kToneMemoryStart + 0x400, "Bright    ", 5)}));
    // A file that holds no sound data but lies in a scanned folder: it must be reported, not
    // passed over in silence.
    WriteBytes(c.Library() / "notes.txt", Bytes{'j', 'u', 's', 't', ' ', 'w', 'o', 'r', 'd', 's'});
    c.Scan();
    QCOMPARE(c.window.Model().rowCount(), 3);
    auto* status = c.window.findChild<QLabel*>("scanStatus");
    QVERIFY(status);
    QCOMPARE(status->text(), QString("3 records, 3 new"));
    auto* unread = c.window.findChild<QPushButton*>("notRead");
    QVERIFY(unread);
    // isHidden tells whether the button itself was hidden. isVisible would be false here in any
    // case, since the window has not been shown.
    QVERIFY(!unread->isHidden());
    QCOMPARE(unread->text(), QString("1 file not read..."));
    // The two folder boxes say which is which.
    QStringList labels;
    for (const QLabel* label : c.window.findChildren<QLabel*>()) {
        // The buddy is the widget that a label's Alt key moves to, so this checks the tie between
        // label and box together with the wording. Labels with other buddies, or none, are passed
        // over.
        if (label->buddy() == c.window.findChild<QListWidget*>("scanFolders") ||
            label->buddy() == c.window.FolderTree()) {
            labels << label->text();
        }
    }
    labels.sort();
    QCOMPARE(labels, (QStringList{"Fo&lders to scan:", "Records by &folder:"}));

    QStringList rows;
    // The click further down opens a modal dialog and does not return until it closes. The timer
    // is therefore set first and fires inside the dialog's own event loop, where it copies the
    // rows and accepts the dialog so that the click can return.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto* list = dialog->findChild<QTreeWidget*>();
        QVERIFY(list);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            rows << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
        }
        qobject_cast<QDialog*>(dialog)->accept();
    });
    unread->click();
    QCOMPARE(rows.size(), 1);
    // The row must begin with the full path and have a reason after it. The 3 is the length of the
    // separator " | ", so a row with an empty reason would be exactly path + 3 long and fail.
    QVERIFY2(
        rows[0].startsWith(QString::fromStdString((c.Library() / "notes.txt").string()) + " | ") &&
            rows[0].size() > int((c.Library() / "notes.txt").string().size()) + 3,
        qPrintable(rows.join('\n')));

    // Scanned again unchanged: nothing new, and the file is still not read.
    c.window.StartScan();
    // The index already holds these records, so the count stays at 3 and the text says "none new".
    // The file that could not be read is counted again although it has not changed.
    QTRY_VERIFY_WITH_TIMEOUT(!c.window.Scanning(), 10000);
    QCOMPARE(status->text(), QString("3 records, none new"));
    QCOMPARE(unread->text(), QString("1 file not read..."));
}

// With the duplicates shown, the rows of one sound share a shade and the next
// sound's rows another.
void CollectionWindowTest::DuplicateGroupsAreShadedApart() {
    CollectionFixture c;
    // Both files hold a sound of seed 1 and a sound of seed 2. Listed file by file the sounds
    // would alternate, so the check of neighbouring rows below also proves that the list brings
    // equal sounds together.
    WriteBytes(c.Library() / "a.syx", Concat({ToneSet(kToneMemoryStart, "One A     ", 1),
                                              ToneSet(kToneMemoryStart + 0x200, "Two A     ", 2)}));
    WriteBytes(c.Library() / "b.syx", Concat({ToneSet(kToneMemoryStart, "One B     ", 1),
                                              ToneSet(kToneMemoryStart + 0x200, "Two B     ", 2)}));
    c.Scan();
    c.window.findChild<QCheckBox*>()->setChecked(true);
    const CollectionModel& model = c.window.Model();
    QCOMPARE(model.rowCount(), 4);
    // Compares the background values with each other and not with fixed colours, so the test holds
    // whatever shades are used.
    const auto shade = [&](int row) {
        return model.data(model.index(row, CollectionModel::kName), Qt::BackgroundRole);
    };
    // Establishes that rows 0 and 1 are one sound and rows 2 and 3 another before the shades are
    // compared. Which of the two sounds comes first is left open.
    QCOMPARE(model.Record(0).soundPrint, model.Record(1).soundPrint);
    QCOMPARE(model.Record(2).soundPrint, model.Record(3).soundPrint);
    QCOMPARE(shade(0), shade(1));
    QCOMPARE(shade(2), shade(3));
    QVERIFY(shade(0) != shade(2));
}

// A name cut to "Honky-Tonk P..." is no use when looking for it.
void CollectionWindowTest::NamesAndPlacesAreShownWhole() {
    CollectionFixture c;
    // Three long texts at once: the file name, a patch name of sixteen characters, and a place far
    // down the tone memory. Slots lie 0x200 apart from i01 on, so 0x200 * 40 is the forty-first.
    WriteBytes(c.Library() / "a long file name of a library.syx",
               Concat({ToneSet(kToneMemoryStart + 0x200 * 40, "Loud Piano", 7),
                       DataSet(kPatchTempStart, NamedRecord(38, 21, "Honky-Tonk Piano", 3))}));
    c.Scan();
    c.window.show();
    // The columns get their real widths when the window is laid out, so it has to be on the screen
    // before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    const QTableView* view = c.window.View();
    // The table view hides the base's public measure of the room a column needs.
    const QAbstractItemView* measure = view;
    QCOMPARE(c.window.Model().rowCount(), 2);
    for (const int column : {CollectionModel::kKind, CollectionModel::kName,
                             CollectionModel::kPosition, CollectionModel::kFile}) {
        // sizeHintForColumn is the room the contents of the column ask for. A narrower column
        // would cut a text short.
        QVERIFY2(view->columnWidth(column) >= measure->sizeHintForColumn(column),
                 qPrintable(QString("column %1: %2 < %3")
                                .arg(column)
                                .arg(view->columnWidth(column))
                                .arg(measure->sizeHintForColumn(column))));
    }
}

// At 200 % on a 1600 x 1000 screen its buttons were off the screen.
void CollectionWindowTest::TheWindowFitsTheScreen() {
    CollectionFixture c;
    c.Scan();
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    // The available geometry leaves out what the desktop keeps for itself, such as a task bar, and
    // the frame geometry takes in the title bar and borders. The whole frame has to lie inside,
    // not just the contents.
    const QRect screen = c.window.screen()->availableGeometry();
    QVERIFY2(screen.contains(c.window.frameGeometry()),
             qPrintable(QString("%1x%2 on %3x%4")
                            .arg(c.window.frameGeometry().width())
                            .arg(c.window.frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
}

// One tone in each of four folders, so that the names listed tell exactly which folders the filter
// let through.
void CollectionWindowTest::TheFolderTreeNarrowsTheListToAFolderAndBelow() {
    CollectionFixture c;
    fs::create_directories(c.Library() / "sub dir" / "deeper");
    fs::create_directories(c.Library() / "other");
    WriteBytes(c.Library() / "a.syx", ToneSet(kToneMemoryStart, "Top Tone  ", 1));
    WriteBytes(c.Library() / "sub dir" / "b.syx", ToneSet(kToneMemoryStart, "Sub Tone  ", 2));
    WriteBytes(c.Library() / "sub dir" / "deeper" / "c.syx",
               ToneSet(kToneMemoryStart, "Deep Tone ", 3));
    WriteBytes(c.Library() / "other" / "d.syx", ToneSet(kToneMemoryStart, "Other Tone", 4));
    c.Scan();
    QTreeWidget* tree = c.window.FolderTree();
    // The scanned folder is the single top item and shows its full path. The folders below it show
    // their own names, in alphabetical order, which the steps with the Down key rely on.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QString::fromStdString(c.Library().string()));
    QCOMPARE(top->childCount(), 2);
    QCOMPARE(top->child(0)->text(0), QString("other"));
    QCOMPARE(top->child(1)->text(0), QString("sub dir"));
    QCOMPARE(top->child(1)->child(0)->text(0), QString("deeper"));
    QCOMPARE(c.Names().size(), 4);

    // Reached from the keyboard: Alt+F, then down the tree.
    c.window.show();
    // A shortcut is delivered to the active window, so being visible is not enough for the Alt+F
    // that follows.
    QVERIFY(QTest::qWaitForWindowActive(&c.window));
    QTest::keyClick(&c.window, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), tree);
    // The top item has to be expanded for this: one step down from the library folder is "other"
    // with its one tone.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(c.Names(), (QStringList{"Other Tone"}));
    // The next step is "sub dir", which shows its own tone and the one in "deeper" below it, but
    // not the tones beside or above it.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(c.Names(), (QStringList{"Deep Tone", "Sub Tone"}));
    auto* search = c.window.findChild<QLineEdit*>("search");
    // The search text and the chosen folder work together: "deep" is looked for within "sub dir".
    search->setText("deep");
    QCOMPARE(c.Names(), (QStringList{"Deep Tone"}));
    search->clear();

    // A rescan keeps the folder chosen while it is there.
    WriteBytes(c.Library() / "sub dir" / "e.syx", ToneSet(kToneMemoryStart, "New Tone  ", 5));
    // The scan fills the tree anew. Three names and not five show that "sub dir" is still the
    // chosen folder and that the new file in it has been taken in.
    c.Scan();
    QCOMPARE(c.Names(), (QStringList{"Deep Tone", "New Tone", "Sub Tone"}));
    // Choosing the top folder brings back everything: the four tones from the start and the one
    // added since.
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(c.Names().size(), 5);
}

void CollectionWindowTest::FavouritesAndCommentsStayInTheIndexAndExportAsABank() {
    CollectionFixture c;
    const fs::path file = c.Library() / "bank.syx";
    // Kept apart from the file, so that the exported records can be compared with them byte by
    // byte at the end.
    const Bytes first = NamedRecord(kToneRecordSize, 0, "First     ", 1);
    const Bytes third = NamedRecord(kToneRecordSize, 0, "Third     ", 3);
    WriteBytes(file, Concat({DataSet(kToneMemoryStart, first),
                             ToneSet(kToneMemoryStart + 0x200, "Second    ", 2),
                             DataSet(kToneMemoryStart + 0x400, third)}));
    // The marks belong in the index. The file is compared with these bytes after marking and again
    // after exporting, to show that neither writes to the user's library.
    const Bytes onDisk = ReadWholeFile(file);
    c.Scan();
    // As the view changes them.
    QAbstractItemModel& model = *c.window.View()->model();
    QVERIFY(model.flags(model.index(0, CollectionModel::kFavourite)) & Qt::ItemIsUserCheckable);
    QVERIFY(model.flags(model.index(0, CollectionModel::kComment)) & Qt::ItemIsEditable);
    // The row is looked up by name for each mark, so the test does not depend on where the records
    // stand in the list.
    for (const char* name : {"First", "Third"}) {
        QVERIFY(model.setData(model.index(c.Row(name), CollectionModel::kFavourite), Qt::Checked,
                              Qt::CheckStateRole));
    }
    QVERIFY(model.setData(model.index(c.Row("Second"), CollectionModel::kComment),
                          QString("brighter than the rest"), Qt::EditRole));
    QCOMPARE(ReadWholeFile(file), onDisk);

    // The file's time changes, its bytes do not: the marks stay.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    c.Scan();
    QCOMPARE(c.window.Model()
                 .data(c.window.Model().index(c.Row("Second"), CollectionModel::kComment),
                       Qt::DisplayRole)
                 .toString(),
             QString("brighter than the rest"));
    QCOMPARE(
        c.window.Model().data(c.window.Model().index(c.Row("Third"), CollectionModel::kFavourite),
                              Qt::CheckStateRole),
        QVariant(Qt::Checked));

    // The first box, for duplicates, is turned off so that it cannot narrow the list. The box for
    // favourites has no object name here and is found by its text.
    c.window.findChild<QCheckBox*>()->setChecked(false);
    for (QCheckBox* box : c.window.findChildren<QCheckBox*>()) {
        if (box->text() == "Fa&vourites only") {
            box->setChecked(true);
        }
    }
    QCOMPARE(c.Names(), (QStringList{"First", "Third"}));
    c.window.View()->selectAll();
    const QString out = c.dir.filePath("favourites.syx");
    QVERIFY(c.window.ExportSelection(out));
    LoadedLibrary loaded;
    // Reads the export back as a library file. The favourites came from slots i01 and i03, and the
    // result holds just those two, in that order and unaltered.
    QCOMPARE(ReadSyx(loaded, ReadWholeFile(out.toStdString())), FileStatus::Read);
    QCOMPARE(loaded.library.size(), 2u);
    QCOMPARE(EntryData(loaded.library[0]), first);
    QCOMPARE(EntryData(loaded.library[1]), third);
    QCOMPARE(ReadWholeFile(file), onDisk);
}

void CollectionWindowTest::ChoosingAToneSoundsItAndCancelPutsBackTheArea() {
    CollectionFixture c;
    // A factory tone under a new name, so every value is one the instrument takes.
    ToneRecord tone = c.rig.memory.toneTemps[1];
    const ToneRecord before = c.rig.memory.toneTemps[0];
    // If both areas held the same tone, sounding it and putting it back would look alike and the
    // test would prove nothing.
    QVERIFY(tone != before);
    std::copy_n("Audition  ", kToneNameLength, tone.begin());
    WriteBytes(c.Library() / "one.syx", DataSet(kToneMemoryStart, Bytes(tone.begin(), tone.end())));
    c.Scan();
    QCOMPARE(c.window.Model().rowCount(), 1);

    std::string told;
    // Catches the confirmation handed to the rest of the program, which has to be the same text as
    // in the window's own status label.
    c.rig.state.confirmDone = [&](const std::string& text) { told = text; };
    c.SelectRow(0);
    // First the program's image, then the instrument itself: the audition has to reach both.
    QCOMPARE(c.rig.memory.toneTemps[0], tone);
    QCOMPARE(InstrumentTone(c.rig), tone);
    QCOMPARE(c.window.findChild<QLabel*>("scanStatus")->text(),
             QString("Auditioning tone Audition in Part 1 / Upper"));
    QCOMPARE(told, std::string("Auditioning tone Audition in Part 1 / Upper"));
    // Closing the window counts as Cancel. The tone that was in the area before the audition has
    // to come back in the image and in the instrument.
    c.window.close();
    QCOMPARE(c.rig.memory.toneTemps[0], before);
    QCOMPARE(InstrumentTone(c.rig), before);

    // OK keeps the tone: closing afterwards puts nothing back.
    c.window.show();
    // Leaves the row first. If row 0 were still the current one, selecting it again would change
    // nothing and the tone would not be sent a second time.
    c.SelectRow(-1);
    c.SelectRow(0);
    QTest::mouseClick(OkButton(c.window), Qt::LeftButton);
    QVERIFY(!c.window.isVisible());
    // OK has already hidden the window. This second close must not act as a Cancel and undo what
    // was kept.
    c.window.close();
    QCOMPARE(c.rig.memory.toneTemps[0], tone);
    QCOMPARE(InstrumentTone(c.rig), tone);
}

void CollectionWindowTest::TimbresAndPatchesSoundInTheirAreasAndCancelPutsThemBack_data() {
    QTest::addColumn<bool>("patch");
    QTest::newRow("timbre") << false;
    QTest::newRow("patch") << true;
}

// A timbre or patch brings other tones into the tone areas: Cancel puts back
// those too.
void CollectionWindowTest::TimbresAndPatchesSoundInTheirAreasAndCancelPutsThemBack() {
    QFETCH(bool, patch);
    CollectionFixture c;
    EditorRig& rig = c.rig;
    // The test runs the same steps on two areas: the patch area, or the timbre area of part 1.
    const SynthAddress area = patch ? kPatchTempStart : TimbreTempAddress(0);
    const int size = patch ? kPatchRecordSize : kPartTimbreSize;
    Bytes record;
    if (patch) {
        // Starts from what the area holds now and changes a few fields, so the other values are
        // ones already in use there.
        record.assign(rig.memory.patchTemp.begin(), rig.memory.patchTemp.end());
        std::copy_n("Audition Patch  ", kPatchNameLength, record.begin() + kPatchName);
        // Both tones of the patch are changed, so that choosing it makes the instrument load other
        // tones into the tone areas.
        record[kPatchLowerTone] = kGroupI;
        record[kPatchLowerTone + 1] = 7;
        record[kPatchUpperTone] = kGroupI;
        record[kPatchUpperTone + 1] = 9;
        WriteBytes(c.Library() / "one.syx", DataSet(kPatchMemoryStart, record));
    } else {
        record.assign(rig.memory.partTimbres[0].bytes.begin(),
                      rig.memory.partTimbres[0].bytes.end());
        record[kTimbreToneGroup] = kGroupI;
        record[kTimbreToneNumber] = 9;
        // A timbre in memory is one byte longer than the timbre of a part. The byte is needed in
        // the file but does not belong to the area, and the resize below takes it off again before
        // the comparison.
        record.push_back(0);
        WriteBytes(c.Library() / "one.syx", DataSet(kTimbreMemoryStart, record));
    }
    record.resize(static_cast<std::size_t>(size));
    const Bytes areaBefore = InstrumentBytes(rig, area, size);
    const ToneRecord toneBefore = rig.memory.toneTemps[0];
    QVERIFY(areaBefore != record);
    c.Scan();
    QCOMPARE(c.window.Model().rowCount(), 1);

    c.SelectRow(0);
    QCOMPARE(InstrumentBytes(rig, area, size), record);
    // A timbre is announced by the name of its tone, which this test does not fix, so just the
    // beginning and the end of the text are compared.
    const QString said = c.window.findChild<QLabel*>("scanStatus")->text();
    QVERIFY2(patch ? said == "Auditioning patch Audition Patch"
                   : said.startsWith("Auditioning timbre ") && said.endsWith(" in Part 1 / Upper"),
             qPrintable(said));
    const Bytes image = patch ? Bytes(rig.memory.patchTemp.begin(), rig.memory.patchTemp.end())
                              : Bytes(rig.memory.partTimbres[0].bytes.begin(),
                                      rig.memory.partTimbres[0].bytes.end());
    QCOMPARE(image, record);
    // The tone it plays came into the image as the instrument has it.
    QVERIFY(rig.memory.toneTemps[0] != toneBefore);
    QCOMPARE(InstrumentTone(rig), rig.memory.toneTemps[0]);

    // Three things have to return: the area in the instrument, the tone in the image and the tone
    // in the instrument. Restoring the timbre or patch alone would not prove that the tone before
    // it is back.
    QTest::mouseClick(Button(c.window, "&Cancel"), Qt::LeftButton);
    QCOMPARE(InstrumentBytes(rig, area, size), areaBefore);
    QCOMPARE(rig.memory.toneTemps[0], toneBefore);
    QCOMPARE(InstrumentTone(rig), toneBefore);
}

void CollectionWindowTest::StoreWritesTheAuditionedToneIntoTheSlotAndKeepsIt() {
    CollectionFixture c;
    ToneRecord tone = c.rig.memory.toneTemps[1];
    std::copy_n("Kept Tone ", kToneNameLength, tone.begin());
    const Bytes bytes(tone.begin(), tone.end());
    WriteBytes(c.Library() / "one.syx", DataSet(kToneMemoryStart, bytes));
    constexpr int kSlot = 5;
    // The slot must hold something else beforehand, or finding the tone there afterwards would
    // prove nothing.
    QVERIFY(InstrumentBytes(c.rig, ToneMemoryAddress(kSlot), kToneRecordSize) != bytes);
    // Leaves out the question about overwriting, so that the save dialog is the one box the test
    // has to answer.
    c.rig.state.askBeforeOverwrite = false;
    c.Scan();
    QPushButton* store = Button(c.window, "S&tore...");
    // With no record chosen there is nothing to store, so the button stays disabled until a row is
    // selected.
    QVERIFY(store && !store->isEnabled());
    c.SelectRow(0);
    QVERIFY(store->isEnabled());

    QString caption;
    // Set before the click for the same reason as with the list of files not read: the save dialog
    // blocks until it is closed. Rows of its list count from zero, so row 5 is slot i06.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        dialog->findChild<QListWidget*>("101")->setCurrentRow(kSlot);
        QTest::mouseClick(OkButton(*dialog), Qt::LeftButton);
    });
    store->click();
    // The caption shows the name with its padding, ten characters in all, unlike the list, which
    // drops the blanks at the end.
    QCOMPARE(caption, QString("Save Tone 'Kept Tone '"));
    QCOMPARE(InstrumentBytes(c.rig, ToneMemoryAddress(kSlot), kToneRecordSize), bytes);
    // Told in the window itself, which may hide the main window's status line.
    QStringList texts;
    // Looks through all labels, so the test does not fix which of them shows the message.
    for (const QLabel* label : c.window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY2(!texts.filter(QRegularExpression("^Stored tone to i06")).isEmpty(),
             qPrintable(texts.join('|')));
    // Stored, the audition stays when the window closes.
    c.window.close();
    QCOMPARE(c.rig.memory.toneTemps[0], tone);
    QCOMPARE(InstrumentTone(c.rig), tone);
}

void CollectionWindowTest::KeepingAnAuditionIsOneHistoryStepAndAuditionsAreNone() {
    ShellRig rig;
    // Set before start-up, so that the program puts its index into the rig's temporary folder.
    qputenv("VARNOCK_DATA_DIR", rig.dir.path().toUtf8());
    const fs::path library = fs::path(rig.dir.path().toStdString()) / "library";
    fs::create_directories(library);
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    ToneRecord tone = rig.session->memory.toneTemps[1];
    std::copy_n("Kept Tone ", kToneNameLength, tone.begin());
    WriteBytes(library / "one.syx", DataSet(kToneMemoryStart, Bytes(tone.begin(), tone.end())));
    // A timbre has no name of its own: it goes by its tone's.
    Bytes timbre(rig.session->memory.partTimbres[0].bytes.begin(),
                 rig.session->memory.partTimbres[0].bytes.end());
    timbre[kTimbreToneGroup] = kGroupA;
    // Moves on by 3 and wraps at 64, so the number differs from the present one and stays within 0
    // to 63: 62 becomes 65 % 64 = 1.
    timbre[kTimbreToneNumber] = static_cast<std::uint8_t>((timbre[kTimbreToneNumber] + 3) % 64);
    ToneNameTable names;
    InitToneNames(names);
    std::string timbreTone(ToneName(names, kGroupA, timbre[kTimbreToneNumber]));
    // Cuts the padding off the end, because the label of the history step is expected without it.
    // For a name of blanks alone the search gives npos, and npos + 1 is 0, so the string would
    // become empty.
    timbreTone.erase(timbreTone.find_last_not_of(' ') + 1);
    timbre.push_back(0);
    WriteBytes(library / "two.syx", DataSet(kTimbreMemoryStart, timbre));
    frame.Command(CommandId::kCollection);
    CollectionWindow* window = FindCollection(frame);
    QVERIFY(window);
    window->SetFolders({QString::fromStdString(library.string())});
    window->StartScan();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Scanning(), 10000);
    const History& history = rig.session->history;
    // The steps after start-up are the base. Every count below is relative to it, so the test does
    // not depend on what start-up records.
    const std::size_t steps = history.Steps().size();
    const ToneRecord before = rig.session->memory.toneTemps[0];
    // Selects by kind because the order of the list is not fixed here. The library holds one tone
    // and one timbre, so a kind stands for one row.
    const auto select = [&](RecordKind kind) {
        for (int row = 0; row < window->Model().rowCount(); ++row) {
            if (window->Model().Record(row).kind == kind) {
                window->View()->selectionModel()->setCurrentIndex(
                    window->Model().index(row, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        }
    };
    const auto choose = [&] {
        select(RecordKind::Tone);
        QCOMPARE(rig.session->memory.toneTemps[0], tone);
    };
    // Another command's step keeps what it changed and leaves the audition out.
    const auto command = [&] {
        // Flipping a bit is certain to change the byte, and the menu command after it makes the
        // program record what has changed since the last step. The audition has changed the image
        // too, so exactly one run, at this byte, proves that it was kept out. The step count is
        // fixed at steps + 1, so this can be called once.
        rig.session->memory.systemArea[2] ^= 1;
        frame.Command(CommandId::kMidiMonitor);
        QCOMPARE(history.Steps().size(), steps + 1);
        const HistoryStep& step = history.Steps().back();
        QCOMPARE(step.runs.size(), std::size_t{1});
        QCOMPARE(step.runs[0].offset, std::uint32_t{offsetof(SynthMemory, systemArea) + 2});
    };

    choose();
    // Choosing the menu item again only raises the window.
    frame.Command(CommandId::kCollection);
    // Opening the window again while a tone is being auditioned must not settle the audition as a
    // step.
    QCOMPARE(history.Steps().size(), steps);
    command();
    // Cancel puts the tone back without a step.
    QTest::mouseClick(Button(*window, "&Cancel"), Qt::LeftButton);
    QCOMPARE(rig.session->memory.toneTemps[0], before);
    // Another command gives the program the chance to record a change. None is found, since the
    // tone is back, and the count stays at the one step made before.
    frame.Command(CommandId::kMidiMonitor);
    QCOMPARE(history.Steps().size(), steps + 1);

    frame.Command(CommandId::kCollection);
    // Clears the current row as well as the selection, so that choosing the same tone again is a
    // change and sounds it anew.
    window->View()->selectionModel()->clear();
    choose();
    QTest::mouseClick(OkButton(*window), Qt::LeftButton);
    // OK adds a single step to the count. It bears the name of the record, and one Undo takes the
    // whole tone back in the image and in the instrument.
    QCOMPARE(history.Steps().size(), steps + 2);
    QCOMPARE(history.Steps().back().label, std::string("Keep Kept Tone"));
    frame.Command(CommandId::kUndo);
    QCOMPARE(rig.session->memory.toneTemps[0], before);
    QCOMPARE(InstrumentTone(rig), before);

    frame.Command(CommandId::kCollection);
    select(RecordKind::Timbre);
    QTest::mouseClick(OkButton(*window), Qt::LeftButton);
    // A timbre's step is named after the tone it points to, the name worked out from the table
    // above.
    QCOMPARE(history.Steps().back().label, "Keep " + timbreTone);
    qunsetenv("VARNOCK_DATA_DIR");
}

// The Upper tone's editor shows what its area holds: the auditioned tone,
// then after Cancel the tone put back.
void CollectionWindowTest::AnAuditionAndItsCancelRefreshTheEditorBehind() {
    ShellRig rig;
    qputenv("VARNOCK_DATA_DIR", rig.dir.path().toUtf8());
    const fs::path library = fs::path(rig.dir.path().toStdString()) / "library";
    fs::create_directories(library);
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    SynthMemory& memory = rig.session->memory;
    ToneRecord tone = memory.toneTemps[1];
    std::copy_n("Heard Tone", kToneNameLength, tone.begin());
    // Gives the new tone a value that is sure to differ from the one now shown and stays within 0
    // to 99: 95 becomes 102 % 100 = 2. Without this the slider could look right without having
    // been refreshed.
    Partial(tone, 0)[kPartialPEnvTime1] =
        static_cast<std::uint8_t>((Partial(memory.toneTemps[0], 0)[kPartialPEnvTime1] + 7) % 100);
    WriteBytes(library / "one.syx", DataSet(kToneMemoryStart, Bytes(tone.begin(), tone.end())));
    // The editor is opened first, so that it is already showing the old tone when the audition
    // changes the area behind it.
    frame.Command(CommandId::kToneEdit);
    EditorWindow* editor = frame.Editor();
    QVERIFY(editor);
    auto* name = editor->findChild<QLineEdit*>("201");
    auto* slider = editor->findChild<QScrollBar*>("701");
    QVERIFY(name && slider);
    const QString nameBefore = name->text();
    const int valueBefore = slider->value();
    // Makes sure that this slider really shows the value the test has changed, before its movement
    // is taken as proof.
    QCOMPARE(valueBefore, int(Partial(memory.toneTemps[0], 0)[kPartialPEnvTime1]));

    frame.Command(CommandId::kCollection);
    CollectionWindow* window = FindCollection(frame);
    QVERIFY(window);
    window->SetFolders({QString::fromStdString(library.string())});
    window->StartScan();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Scanning(), 10000);
    window->View()->selectionModel()->setCurrentIndex(window->Model().index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    QCOMPARE(memory.toneTemps[0], tone);
    // The editor may be refreshed a little after the memory changes, so the name is waited for.
    // Once it is there the slider must be right as well.
    QTRY_COMPARE(name->text(), QString("Heard Tone"));
    QCOMPARE(slider->value(), int(Partial(tone, 0)[kPartialPEnvTime1]));

    QTest::mouseClick(Button(*window, "&Cancel"), Qt::LeftButton);
    QTRY_COMPARE(name->text(), nameBefore);
    QCOMPARE(slider->value(), valueBefore);
    // The same editor as at the start: it was brought up to date and not closed and opened again.
    QCOMPARE(frame.Editor(), editor);
    qunsetenv("VARNOCK_DATA_DIR");
}

void CollectionWindowTest::ExportWritesTheSelectedRecordsInListOrder() {
    CollectionFixture c;
    const Bytes first = NamedRecord(kToneRecordSize, 0, "Alpha     ", 1);
    const Bytes second = NamedRecord(kToneRecordSize, 0, "Beta      ", 2);
    // The files are written so that file order and slot order disagree: a.syx holds the second
    // slot and b.syx the first. The export has to follow the list and neither of these by
    // accident.
    WriteBytes(c.Library() / "a.syx", DataSet(kToneMemoryStart + 0x200, second));
    WriteBytes(c.Library() / "b.syx", DataSet(kToneMemoryStart, first));
    WriteBytes(c.Library() / "c.syx", ToneSet(kToneMemoryStart + 0x400, "Gamma     ", 3));
    c.Scan();
    QCOMPARE(c.window.Model().rowCount(), 3);
    const std::map<std::string, Bytes> bytesOf{{"Alpha", first}, {"Beta", second}};
    std::vector<Bytes> expected;
    QItemSelectionModel* selection = c.window.View()->selectionModel();
    // Walks the list from the top and notes the bytes expected in that order, whatever it is.
    // Gamma is not in the map, so it is left unselected and must not appear in the export.
    for (int row = 0; row < c.window.Model().rowCount(); ++row) {
        const auto chosen = bytesOf.find(c.window.Model().Record(row).name);
        if (chosen != bytesOf.end()) {
            expected.push_back(chosen->second);
            // Select without Clear adds the row to those already chosen.
            selection->select(c.window.Model().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    const QString out = c.dir.filePath("favourites.syx");
    std::string told;
    c.rig.state.confirmDone = [&](const std::string& text) { told = text; };
    QVERIFY(c.window.ExportSelection(out));
    // The message gives the number of records and the file name without its folder.
    QCOMPARE(told, std::string("Exported 2 records to favourites.syx"));
    QCOMPARE(c.window.findChild<QLabel*>("scanStatus")->text(), QString::fromStdString(told));

    LoadedLibrary loaded;
    QCOMPARE(ReadSyx(loaded, ReadWholeFile(out.toStdString())), FileStatus::Read);
    QCOMPARE(loaded.library.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(EntryData(loaded.library[i]), expected[i]);
    }
}

void CollectionWindowTest::ExportPlacesRecordsOfOneSlotApartAndSaysWhere() {
    CollectionFixture c;
    // Both tones come from slot i01, and one file cannot hold two records for the same place.
    WriteBytes(c.Library() / "a.syx", ToneSet(kToneMemoryStart, "Alpha     ", 1));
    WriteBytes(c.Library() / "b.syx", ToneSet(kToneMemoryStart, "Beta      ", 2));
    c.Scan();
    QCOMPARE(c.window.Model().rowCount(), 2);
    c.window.View()->selectAll();
    // Queued before the export, which stops to tell the user about the moved record and goes on
    // after OK.
    c.rig.prompter.Answer(PromptButton::Ok);
    const QString out = c.dir.filePath("both.syx");
    QVERIFY(c.window.ExportSelection(out));
    QCOMPARE(c.rig.prompter.Prompts().size(), 1u);
    const std::string text = c.rig.prompter.Prompts()[0].text;
    // The first record keeps i01 and the second goes to the next slot, i02. The addresses read
    // back below show it as a step of 0x200.
    QVERIFY2(text.find("(tone memory i01) goes to tone memory i02") != std::string::npos,
             text.c_str());

    LoadedLibrary loaded;
    QCOMPARE(ReadSyx(loaded, ReadWholeFile(out.toStdString())), FileStatus::Read);
    QCOMPARE(loaded.library.size(), 2u);
    QCOMPARE(loaded.library[0].address, kToneMemoryStart);
    QCOMPARE(loaded.library[1].address, kToneMemoryStart + 0x200);
}

// Told apart from the filter by kind by its first entry. An empty combo box gives an empty text
// for entry 0 and is passed over.
QComboBox* CategoryCombo(const QWidget& window) {
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        if (combo->itemText(0) == "All categories") {
            return combo;
        }
    }
    return nullptr;
}

void CollectionWindowTest::CategoriesFilterAndAreSetInTheList() {
    CollectionFixture c;
    WriteBytes(c.Library() / "a.syx", Concat({ToneSet(kToneMemoryStart, "Slap Bass ", 1),
                                              ToneSet(kToneMemoryStart + 0x200, "Mystery   ", 2)}));
    c.Scan();
    QComboBox* categories = CategoryCombo(c.window);
    QVERIFY(categories);
    // Nobody has set a category yet: "Slap Bass" is found under bass because of its name.
    categories->setCurrentText("bass");
    QCOMPARE(c.Names(), QStringList{"Slap Bass"});
    const CollectionModel& model = c.window.Model();
    QCOMPARE(model.data(model.index(0, CollectionModel::kCategories), Qt::DisplayRole).toString(),
             QString("bass"));

    // Entry 0 is "All categories". Mystery was filtered out until now and has to be listed again
    // before its row can be looked up.
    categories->setCurrentIndex(0);
    const int mystery = c.Row("Mystery");
    // Edits go through the model as they would from the list, but the reference above is const.
    auto& editable = const_cast<CollectionModel&>(model);
    // "basses" is no known category, so the edit is refused as a whole. Known ones are taken in
    // any case and with blanks around them: "Pad, lead" is kept as "pad,lead".
    QVERIFY(!editable.setData(model.index(mystery, CollectionModel::kCategories), "basses",
                              Qt::EditRole));
    QVERIFY(editable.setData(model.index(mystery, CollectionModel::kCategories), "Pad, lead",
                             Qt::EditRole));
    QCOMPARE(
        model.data(model.index(mystery, CollectionModel::kCategories), Qt::DisplayRole).toString(),
        QString("pad,lead"));
    categories->setCurrentText("lead");
    QCOMPARE(c.Names(), QStringList{"Mystery"});
    // Cleared, they are found from the name again: none for this one.
    QVERIFY(editable.setData(model.index(0, CollectionModel::kCategories), "", Qt::EditRole));
    // Runs the same filter once more. Mystery has lost the category that was set by hand, so
    // nothing is left to show.
    c.window.Search();
    QCOMPARE(c.window.Model().rowCount(), 0);
}

void CollectionWindowTest::ALongListComesInPagesTheFirstAtOnce() {
    CollectionFixture c;
    // Five files of 64 tones make 320 records, more than one page. The names are numbered through
    // and cut to ten characters: file 1, tone 3 is "Odd 67" and four blanks.
    for (int file = 0; file < 5; ++file) {
        std::vector<Bytes> tones;
        for (int t = 0; t < 64; ++t) {
            const std::string name = (t % 2 ? "Odd " : "Even ") + std::to_string(file * 64 + t);
            tones.push_back(ToneSet(ToneMemoryAddress(t), (name + "          ").substr(0, 10),
                                    static_cast<std::uint8_t>(t)));
        }
        Bytes bytes;
        for (const Bytes& tone : tones) {
            bytes.insert(bytes.end(), tone.begin(), tone.end());
        }
        WriteBytes(c.Library() / ("bank" + std::to_string(file) + ".syx"), bytes);
    }
    c.Scan();
    QTRY_COMPARE(c.window.Model().rowCount(), 320);
    c.window.Search();
    // Read before the event loop can run again, so this is what Search itself has put in the list.
    // The rest comes afterwards and is waited for.
    QCOMPARE(static_cast<std::size_t>(c.window.Model().rowCount()), CollectionWindow::kFirstPage);
    QTRY_COMPARE(c.window.Model().rowCount(), 320);

    // A new search drops the pages still to come of the last.
    c.window.Search();
    // The search just before has pages on the way when the text changes. Half of the names begin
    // with "Odd", so the new list has 160 rows at once.
    c.window.findChild<QLineEdit*>("search")->setText("odd");
    QCOMPARE(c.window.Model().rowCount(), 160);
    // Gives late pages of the dropped search time to arrive. The count must not grow.
    QTest::qWait(50);
    QCOMPARE(c.window.Model().rowCount(), 160);
}

void CollectionWindowTest::SimilarSoundsComeNearestFirstWithTheirLikeness() {
    CollectionFixture c;
    Bytes close = NamedRecord(kToneRecordSize, 0, "Close     ", 1);
    // Flipping this bit changes the cutoff of the first partial by 8 and nothing else, so Close
    // differs from Warm Pad in one parameter. Far has another seed altogether.
    close[PartialStart(0) + kPartialTvfCutoff] ^= 0x08;
    WriteBytes(c.Library() / "a.syx",
               Concat({ToneSet(kToneMemoryStart, "Warm Pad  ", 1),
                       DataSet(kToneMemoryStart + 0x200, close),
                       ToneSet(kToneMemoryStart + 0x400, "Far       ", 60)}));
    WriteBytes(c.Library() / "b.syx", ToneSet(kToneMemoryStart, "Renamed   ", 1));
    c.Scan();
    c.SelectRow(c.Row("Warm Pad"));
    // The likeness means nothing in an ordinary list, so its column is shown for this search alone
    // and hidden again by the next Search.
    QVERIFY(c.window.View()->isColumnHidden(CollectionModel::kLikeness));
    c.window.ShowSimilar();
    const CollectionModel& model = c.window.Model();
    // Four records are in the index and three are listed: the tone that the others are measured
    // against is left out.
    QCOMPARE(model.rowCount(), 3);
    QStringList order;
    for (int row = 0; row < 3; ++row) {
        order << QString::fromStdString(model.Record(row).name);
    }
    // Renamed has the same seed as Warm Pad, so only the name differs and the likeness is the full
    // 100.0 %. The name has no part in it.
    QCOMPARE(order, (QStringList{"Renamed", "Close", "Far"}));
    QCOMPARE(model.data(model.index(0, CollectionModel::kLikeness), Qt::DisplayRole).toString(),
             QString("100.0 %"));
    QVERIFY(!c.window.View()->isColumnHidden(CollectionModel::kLikeness));
    c.window.Search();
    QVERIFY(c.window.View()->isColumnHidden(CollectionModel::kLikeness));
}

void CollectionWindowTest::CompareTellsTheParametersThatDiffer() {
    CollectionFixture c;
    Bytes darker = NamedRecord(kToneRecordSize, 0, "Warm Pad  ", 1);
    // One parameter differs between two tones of the same name. Partials count from zero in the
    // code and from one in the text, so index 1 is reported as "Partial 2".
    darker[PartialStart(1) + kPartialTvfCutoff] = 20;
    WriteBytes(c.Library() / "a.syx", Concat({ToneSet(kToneMemoryStart, "Warm Pad  ", 1),
                                              DataSet(kToneMemoryStart + 0x200, darker)}));
    c.Scan();
    c.window.View()->selectAll();
    // Drops whatever has been asked so far, so that the count below covers the comparison alone.
    c.rig.prompter.ClearPrompts();
    c.rig.prompter.Answer(PromptButton::Ok);
    QVERIFY(c.window.Compare());
    QCOMPARE(c.rig.prompter.Prompts().size(), 1u);
    const std::string text = c.rig.prompter.Prompts()[0].text;
    const std::string expected = "\"Warm Pad\" (tone memory i01) and \"Warm Pad\" (tone memory "
                                 "i02) differ in:\nPartial 2: TVF Cutoff Freq: ";
    // The value of the first tone comes from the seed and is not written down here, so the text is
    // checked up to it and after it. The second value is the 20 set above.
    QVERIFY2(text.starts_with(expected), text.c_str());
    QVERIFY2(text.ends_with(" | 20"), text.c_str());

    // One record against what the instrument holds: the auditioned one is it.
    c.SelectRow(0);
    c.rig.prompter.Answer(PromptButton::Ok);
    QVERIFY(c.window.Compare());
    QVERIFY2(c.rig.prompter.Prompts().back().text.ends_with(
                 "and the instrument's temporary area are set alike in every parameter."),
             c.rig.prompter.Prompts().back().text.c_str());
}

void CollectionWindowTest::ATimbreIsComparedWithItsPartFieldByField() {
    CollectionFixture c;
    WriteBytes(c.Library() / "t.syx",
               DataSet(kTimbreMemoryStart, Bytes{0, 4, 24, 50, 12, 0, 1, 0}));
    c.Scan();
    QCOMPARE(c.window.Model().rowCount(), 1);
    c.SelectRow(0); // auditioned in part 1
    // Changed in the program's image alone, after the audition has filled it, so the reported
    // difference shows that the comparison reads the image. Fine tune is stored 50 higher than it
    // is shown: 50 in the file appears as 0 and 60 as 10.
    c.rig.memory.partTimbres[0].bytes[kTimbreFineTune] = 60;
    c.rig.prompter.ClearPrompts();
    c.rig.prompter.Answer(PromptButton::Ok);
    QVERIFY(c.window.Compare());
    QCOMPARE(c.rig.prompter.Prompts().size(), 1u);
    // The timbre has no name in its eight bytes and is called by the name of the tone it points
    // to.
    QCOMPARE(QString::fromStdString(c.rig.prompter.Prompts()[0].text),
             QString("\"ElecPiano1\" (timbre A11 - 1) and the instrument's temporary area "
                     "differ in:\nTimbre: Fine tune: 0 | 10"));
}

void CollectionWindowTest::AnIndexThatCannotBeUsedGivesABox_data() {
    QTest::addColumn<bool>("corrupt"); // else the index's folder is a file
    QTest::addColumn<bool>("rebuild");
    QTest::addColumn<bool>("opens");
    // The number of boxes is one in each row. What varies is the kind of box and whether the
    // window can be used afterwards.
    QTest::addColumn<int>("boxes");
    QTest::newRow("corrupt, left alone") << true << false << false << 1;
    QTest::newRow("corrupt, rebuilt") << true << true << true << 1;
    // Nothing a rebuild mends: told, and no rebuild offered.
    QTest::newRow("folder is a file") << false << true << false << 1;
}

void CollectionWindowTest::AnIndexThatCannotBeUsedGivesABox() {
    QFETCH(bool, corrupt);
    QFETCH(bool, rebuild);
    QFETCH(bool, opens);
    QFETCH(int, boxes);
    CollectionFixture c;
    std::string path = c.DatabasePath();
    if (corrupt) {
        // 4096 equal bytes are a file that exists but is no database.
        WriteBytes(path, Bytes(4096, 0x5a));
    } else {
        // A plain file stands where the path needs a folder, so the index can neither be opened
        // nor created there.
        WriteBytes(c.dir.filePath("file").toStdString(), Bytes{1});
        path = c.dir.filePath("file/collection.sqlite").toStdString();
    }
    c.rig.prompter.Answer({rebuild ? PromptButton::Yes : PromptButton::No, PromptButton::Ok});
    QCOMPARE(c.window.Open(path), opens);
    QCOMPARE(c.rig.prompter.Prompts().size(), static_cast<std::size_t>(boxes));
    const Prompt& box = c.rig.prompter.Prompts()[0];
    QCOMPARE(box.caption, std::string(CollectionWindow::kTitle));
    // A rebuild is offered as a question just for the damaged index. For the other case the box
    // has nothing but OK, since building anew would fail in the same place.
    QCOMPARE(box.buttons, corrupt ? PromptButtons::YesNo : PromptButtons::Ok);
    QVERIFY2(box.text.starts_with("The collection index " + path + " cannot be used: "),
             box.text.c_str());
    // A damaged index's notes are lost with it; a missing one had none.
    QCOMPARE(box.text.find(CollectionWindow::kNotesLostText) != std::string::npos, corrupt);
    WriteBytes(c.Library() / "a.syx", ToneSet(kToneMemoryStart, "Warm Pad  ", 7));
    c.window.SetFolders({QString::fromStdString(c.Library().string())});
    c.window.StartScan();
    // Without an open index StartScan must do nothing, so the wait below ends at once and the list
    // stays empty. After a rebuild the scan runs and finds the one tone.
    QCOMPARE(c.window.Scanning(), opens);
    QTRY_VERIFY_WITH_TIMEOUT(!c.window.Scanning(), 10000);
    QCOMPARE(c.window.Model().rowCount(), opens ? 1 : 0);
}

void CollectionWindowTest::TheProgramGoesOnWithoutAnIndexAndTriesAgainNextTime() {
    ShellRig rig;
    qputenv("VARNOCK_DATA_DIR", rig.dir.path().toUtf8());
    // Asked for after the variable is set, because the path depends on it. The damaged file has to
    // lie there before the program starts.
    const std::string database = DefaultCollectionPath();
    WriteBytes(database, Bytes(4096, 0x5a));
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    QAction* item = frame.FindCommand(CommandId::kCollection);
    QVERIFY(item);
    QCOMPARE(item->text(), QString("&Collection...\tCtrl+L"));
    // Drops any boxes from start-up, so that the counts below belong to the menu command.
    rig.prompter.ClearPrompts();
    rig.prompter.Answer(PromptButton::No);

    frame.Command(CommandId::kCollection);
    QCOMPARE(rig.prompter.Prompts().size(), 1u);
    // Refusing the rebuild must leave no window behind, not even a hidden one, while the main
    // window stays open.
    QVERIFY(FindCollection(frame) == nullptr);
    QVERIFY(frame.isVisible());

    // With the damaged file gone, the same command tries again from the beginning and makes a new
    // index. The count of boxes stays at one, so this time nothing was asked.
    fs::remove(database);
    frame.Command(CommandId::kCollection);
    QCOMPARE(rig.prompter.Prompts().size(), 1u);
    CollectionWindow* window = FindCollection(frame);
    QVERIFY(window && window->isVisible());
    qunsetenv("VARNOCK_DATA_DIR");
}

// Sets up the application object the widgets need and runs the slots. The include after it brings
// in the code that moc makes for the Q_OBJECT class, which is declared in a source file and not in
// a header.
QTEST_MAIN(CollectionWindowTest)
#include "CollectionWindowTest.moc"
