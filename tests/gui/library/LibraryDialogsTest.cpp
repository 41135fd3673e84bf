/*
 * Drives the Open Library and Save Library dialogs as a user would and checks what they list, what
 * reaches the rig's instrument, what comes back into the session's memory and which boxes appear.
 * A test starts a ShellRig, writes files into a temporary folder, queues answers for the coming
 * boxes in rig.prompter and registers with WhenShown what to do in a dialog. That comes before the
 * command or click that brings the box up, since such a call returns when the box is closed.
 * ReadWithCore supplies expected lines from the same file, and ProgressWatch records the progress
 * boxes meanwhile.
 */
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>

#include "core/library/LibraryList.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/MemoryTransfer.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SingleInstance.h"
#include "gui/dialogs/SelectToneDialog.h"
#include "gui/library/LibraryFileDialog.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/library/SaveLibraryDialog.h"
#include "gui/state/CommandIds.h"
#include "gui/widgets/FileDialogMemory.h"
#include "gui/widgets/RecordList.h"
#include "tests/support/DataSets.h"
#include "tests/support/gui/FileDialogDriver.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a tone record of 246 bytes that is zero except for its first ten, the name. Exactly ten
// characters are taken from name without looking for its end, so callers pad with spaces:
// "LIBTEST" needs three of them. A shorter literal would be read past its end.
Bytes ToneRecordNamed(const char* name) {
    Bytes tone(246, 0);
    for (int i = 0; i < 10; ++i) {
        tone[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
    }
    return tone;
}

// Puts the messages one after the other with nothing between them, so an empty list leaves an
// existing file of zero bytes. The file is closed on return and can be read at once. A QVERIFY
// that fails in here marks the test as failed but leaves only this function; the caller runs on.
void WriteFile(const QString& path, const std::vector<Bytes>& messages) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const Bytes& m : messages) {
        file.write(reinterpret_cast<const char*>(m.data()), static_cast<qint64>(m.size()));
    }
}

// A file that cannot be opened gives the same empty array as an empty file, so it shows up as a
// failed size or content check in the caller.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Open Library dialog over a rig's session, with no editor to refresh.
class RigOpenDialog : public OpenLibraryDialog {
  public:
    // The dialog works on the rig's live session, so a load through it changes the instrument as
    // the menu command does. With the editor null there are no refreshes to count; tests that
    // count them go through the frame's command instead.
    explicit RigOpenDialog(ShellRig& rig)
        : OpenLibraryDialog(&rig.Frame(), rig.session->state, rig.session->link,
                            rig.session->memory, nullptr) {}
};

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

// The lines the system words, or with column 1 the same in the user's terms.
QStringList Lines(const QTreeWidget* list, int column = 0) {
    // An item with nothing in the column still adds an empty string, so entry n belongs to line n
    // in both columns and the two results can be compared by index.
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        lines << list->topLevelItem(i)->text(column);
    }
    return lines;
}

// The lines the core reader gives for path, and the data sets it holds.
struct CoreRead {
    // The text lines of a MIDI file appear here without an entry in library, so the two counts can
    // differ: a saved MIDI file with a comment, two data sets and the credit gives four lines and
    // two data sets.
    QStringList lines;
    LibraryList library;
    FileStatus status = FileStatus::Read;
};
CoreRead ReadWithCore(const QString& path) {
    CoreRead read;
    // The reader gets a prompter of its own. Boxes it might put up here are therefore not counted
    // among those of rig.prompter, whose number the tests check.
    ScriptedPrompter prompter;
    LibraryState state{0, &prompter};
    StringDisplayList display;
    read.status = ReadLibraryFile(read.library, state, &display, path.toStdString());
    for (const std::string& line : display.lines) {
        // Each byte becomes one character, whatever its value, and the length is passed along so
        // that a zero byte would not end the line early.
        read.lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    return read;
}

// Watches the progress boxes shown while it lives: every value with the
// text shown with it, and Cancel pressed once the value reaches cancelAt
// under a text that begins with during.
class ProgressWatch : public QObject {
  public:
    // The default of -1 means no cancelling: Seen drops negative values before it compares, so -1
    // can never match. Without a second argument every label text matches.
    explicit ProgressWatch(int cancelAt = -1, QString during = {})
        : cancelAt_(cancelAt), during_(std::move(during)) {
        // A filter on the application sees the events of widgets the test has no pointer to, which
        // is how boxes created deep inside a command are found. The watch has to exist before such
        // a box is shown, because the Show event is what it reacts to.
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    std::vector<std::pair<int, QString>> shown;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* box = qobject_cast<QProgressDialog*>(object);
        // A box that is hidden and shown again sends a second Show event. Connecting once more
        // would record each of its values twice, so a box already in watched_ is passed over.
        if (box && event->type() == QEvent::Show && !watched_.contains(box)) {
            watched_ << box;
            // QProgressDialog has no signal for its value, so the bar inside it is listened to.
            // The bar signals changes only, so a value set twice in a row is recorded once. Naming
            // this as the context ends the connection with the watch.
            connect(box->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
                    [this, box](int value) { Seen(box, value); });
        }
        // The filter only looks on; returning true would swallow the event and the box would not
        // come up.
        return false;
    }

  private:
    void Seen(QProgressDialog* box, int value) {
        // A bar that has been reset stands one below its minimum. That is no progress and stays
        // out of the record.
        if (value < 0) {
            return;
        }
        // The label is taken as it stands when the value changes. The recorded pairs therefore
        // depend on the label being set before the value: {1, "Sending data set 2 of 2"} means
        // that the text had already moved on when the bar went to 1.
        shown.emplace_back(value, box->labelText());
        if (value == cancelAt_ && box->labelText().startsWith(during_)) {
            // Switches the cancelling off after the first match, so a later phase that passes the
            // same value under a matching text is not cancelled as well.
            cancelAt_ = -1;
            // As a click would come: between two messages.
            QMetaObject::invokeMethod(box, &QProgressDialog::cancel, Qt::QueuedConnection);
        }
    }

    int cancelAt_;
    QString during_;
    QList<QProgressDialog*> watched_;
};

using Shown = std::vector<std::pair<int, QString>>;

ShellRig::Options ProbeOptions() {
    ShellRig::Options options;
    // Makes the frame's editor a ProbeEditor, whose refreshes counter the tests read. Probe needs
    // a rig started with this option.
    options.probeEditors = true;
    return options;
}

ProbeEditor* Probe(const MainFrame& frame) {
    // Gives null when the current editor is of another kind, as in a rig without probeEditors, so
    // check the result before reading its counter.
    return dynamic_cast<ProbeEditor*>(frame.Editor());
}

// The first library line of Select Tone: 256 tones and eight part lines.
constexpr int kSelectToneLibraryLine = 264;

// The folder is fixed when the tests are built. The macro has to be a string literal, because the
// skip messages below join it to their text at compile time.
const QString kRealData = QStringLiteral(VARNOCK_TESTDATA_DIR);

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration, and calls a slot with the
// suffix _data first to fill the table for the test of that name. The functions under plain
// private at the end are helpers and are not run by themselves. Each test makes its own rig and
// folder, so none relies on what another left behind.
class LibraryDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // What the list shows is what the classifier says, for an exclusive file,
    // a MIDI file and a file that is neither.
    void SelectingAFileListsItsDataSets() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("two.syx");
        // The two data sets differ in kind so that both forms of line are seen: an area given by
        // its address, and a tone that also shows its name.
        WriteFile(syx, {HandDataSet(0x100000, Bytes(kSystemAreaSize, 1)),
                        HandDataSet(0x080000, ToneRecordNamed("LIBTEST   "))});
        const QString text = dir.filePath("notes.syx");
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some words\n");
        }

        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, rig.Frame().Editor());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Open Library"));
        // The keyboard is off for as long as the dialog is open; the loading test checks that it
        // is on again afterwards.
        QVERIFY(!rig.session->state.keyboardEnabled.IsOn());
        QCOMPARE(rig.session->state.helpContext, 1040u);

        QVERIFY(ClickInFileList(dialog.FileDialog(), syx));
        const QStringList lines = Lines(dialog.Contents());
        QCOMPARE(lines, ReadWithCore(syx).lines);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("System @ 0x100000"), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("LIBTEST"), qPrintable(lines[1]));
        QCOMPARE(dialog.Library().size(), std::size_t{2});
        QVERIFY(rig.prompter.Prompts().empty());

        // Queued before the click, because the box comes up inside it. The first file needed no
        // answer, so this one goes to the box for the text file.
        rig.prompter.Answer(PromptButton::Ok);
        QVERIFY(ClickInFileList(dialog.FileDialog(), text));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        const Prompt& box = rig.prompter.Prompts()[0];
        QCOMPARE(box.text, std::string("Unknown format"));
        QCOMPARE(QString::fromStdString(box.detail), QDir::toNativeSeparators(text));
        QCOMPARE(box.caption, std::string("Library Not Opened"));
        QCOMPARE(box.icon, PromptIcon::Exclamation);
        // The box belongs to the dialog and not to the frame behind it.
        QCOMPARE(box.owner, static_cast<void*>(&dialog));
        // Choosing a file that cannot be read must also drop what the previous file left.
        // Otherwise the two data sets of two.syx could still be loaded under the name of
        // notes.syx.
        QCOMPARE(dialog.Contents()->Count(), 0);
        QVERIFY(dialog.Library().empty());
    }

    // Tabbing into the file list makes a line current but selects nothing, so
    // nothing is read; a selection is.
    void FocusInTheFileListReadsNothing() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString text = dir.filePath("notes.syx");
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some words\n");
        }
        RigOpenDialog dialog(rig);
        dialog.show();
        QVERIFY(TabIntoFileList(dialog.FileDialog(), dir.path()));
        // Runs the event loop for a moment, so that a read set off with a delay would have put up
        // its box before the count is taken.
        QTest::qWait(20);
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{0});

        // The counterpart of the check above: selecting the same file does bring the box, so its
        // absence before means that the file was not read, not that it reads without complaint.
        rig.prompter.Answer(PromptButton::Ok);
        QVERIFY(ClickInFileList(dialog.FileDialog(), text));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text, std::string("Unknown format"));
    }

    // A MIDI file cut inside its track: "Read error", and what was classified
    // before the fault stays listed and loadable.
    void ATruncatedMidiFileKeepsWhatWasRead() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString whole = dir.filePath("whole.mid");
        // The file to cut is made by a real save, so its layout is that of the application's own
        // MIDI files. The timbre's event comes before the system's, although SYSTEM is named first
        // here.
        SaveThroughDialog(rig, whole, 1, {"SYSTEM", "TIMBRE TEMP 1"}, "cut short");
        // Header, track header, the comment and the timbre's event, then half
        // of the system's.
        constexpr int kInsideSecondEvent = 14 + 8 + 13 + 28 + 30;
        // The first four parts make 14 + 8 + 13 + 28 = 63 bytes, which is where the system's event
        // begins, so a cut at 93 falls 30 bytes into it. The 13 holds the nine characters of "cut
        // short" and four bytes around them; another comment text or another timbre size moves the
        // cut.
        const QString cut = dir.filePath("cut.mid");
        {
            QFile file(cut);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FileBytes(whole).left(kInsideSecondEvent));
        }
        RigOpenDialog dialog(rig);
        dialog.show();
        rig.prompter.Answer(PromptButton::Ok);
        QVERIFY(ClickInFileList(dialog.FileDialog(), cut));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text, std::string("Read error"));
        QCOMPARE(rig.prompter.Prompts()[0].caption, std::string("Library Not Opened"));
        const QStringList lines = Lines(dialog.Contents());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("\"cut short\""));
        QCOMPARE(lines[1], ReadWithCore(whole).lines[1]);
        QCOMPARE(dialog.Library().size(), std::size_t{1});
        QCOMPARE(dialog.Library()[0].address, TimbreTempAddress(0));
    }

    // Confirming sends every data set, reads the touched areas back into the
    // image and has the editor redraw; the library is gone afterwards.
    void LoadingChangesTheInstrumentAndRefreshesTheEditor() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        // Without this the load would first ask whether to replace the areas. No answer is queued
        // in this test, and it checks at the end that no box came up.
        rig.session->state.askBeforeOverwrite = false;
        QTemporaryDir dir;
        const QString syx = dir.filePath("tone.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("LIBTEST   ")),
                        HandDataSet(kPatchTempStart, Bytes(kPatchRecordSize, 2))});
        ProbeEditor* editor = Probe(rig.Frame());
        QVERIFY(editor);
        // Taken after the start, so that refreshes caused by starting up do not count towards the
        // one expected from the load.
        const int refreshesBefore = editor->refreshes;
        const std::uint8_t oldToneByte = rig.InstrumentByte(0x080000);
        const std::uint8_t oldPatchByte = rig.InstrumentByte(kPatchTempStart + 5);
        // Guards the test itself: if the instrument already held these values, the comparisons
        // after the load and after the undo would prove nothing.
        QVERIFY(oldToneByte != 'L' && oldPatchByte != 2);

        bool listed = false;
        ProgressWatch progress;
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            listed = ClickInFileList(dialog->FileDialog(), syx);
            AcceptButton(dialog->FileDialog())->click();
        });
        // Runs the dialog from opening to closing, including the backup, the sending and the
        // reading back. What the callback recorded can therefore be checked straight after it.
        rig.Frame().Command(CommandId::kOpenLibrary);
        QVERIFY(listed);
        // The backup asks for the tone in two pieces.
        QVERIFY(progress.shown.size() > 6);
        // Two pieces of the tone and one of the patch make three backup requests, shown as 0, 1
        // and 2. The count then starts again at 0 for sending, which goes by data set: 0 before
        // the first, 1 before the second and 2 when both are out. The first six entries are
        // compared exactly; how many steps the reading back takes is left open.
        QCOMPARE(Shown(progress.shown.begin(), progress.shown.begin() + 6),
                 (Shown{{0, "Backing up data set 1 of 2"},
                        {1, "Backing up data set 1 of 2"},
                        {2, "Backing up data set 2 of 2"},
                        {0, "Sending data set 1 of 2"},
                        {1, "Sending data set 2 of 2"},
                        {2, "Sending data set 2 of 2"}}));
        QCOMPARE(progress.shown[6].second, QString("Reading patch temporary area"));

        QCOMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'L'});
        QCOMPARE(rig.InstrumentByte(kPatchTempStart + 5), std::uint8_t{2});
        // The instrument and the session's memory are checked separately. The new name reaches
        // toneNames by being read back after sending; without that the instrument would be right
        // and the windows would still show the old tone.
        QCOMPARE(ToneName(rig.session->memory.toneNames, 2, 0), std::string_view("LIBTEST   "));
        QCOMPARE(rig.session->memory.patchTemp[5], std::uint8_t{2});
        // Polls while the event loop runs, since the redraw may come after the command has
        // returned.
        QTRY_COMPARE(editor->refreshes, refreshesBefore + 1);
        QCOMPARE(rig.Frame().statusBar()->currentMessage(),
                 QString("Loaded 2 data sets from tone.syx, verified"));
        QVERIFY(rig.session->state.keyboardEnabled.IsOn());
        QVERIFY(rig.prompter.Prompts().empty());

        // The load is one step, and undoing it puts the instrument back.
        QCOMPARE(QString::fromStdString(rig.session->history.Steps().back().label),
                 QString("Load tone.syx: patch temp, tone memory i01"));
        // The step's label is the source of the menu text, which takes the part before the colon:
        // "Load tone.syx: patch temp, ..." becomes "Undo Load tone.syx".
        QAction* undo = rig.Frame().FindCommand(CommandId::kUndo);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QString("&Undo Load tone.syx\tCtrl+Z"));
        undo->trigger();
        // Both areas are checked, as one undo has to bring back everything the backup covered, not
        // just the area sent last.
        QCOMPARE(rig.InstrumentByte(0x080000), oldToneByte);
        QCOMPARE(rig.InstrumentByte(kPatchTempStart + 5), oldPatchByte);
    }

    // Cancel half way: the data sets sent so far are in the instrument and
    // read back, the box names the rest, and no load is confirmed.
    void ALoadCancelledHalfWaySaysWhatWasNotSent() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.session->state.askBeforeOverwrite = false;
        QTemporaryDir dir;
        const QString syx = dir.filePath("four.syx");
        const char* names[] = {"FIRST     ", "SECOND    ", "THIRD     ", "FOURTH    "};
        std::vector<Bytes> messages;
        messages.reserve(4);
        for (int i = 0; i < 4; ++i) {
            messages.push_back(HandDataSet(kToneMemoryStart + i * kToneMemoryStridePacked,
                                           ToneRecordNamed(names[i])));
        }
        WriteFile(syx, messages);
        // The third tone is the first one that must not be sent, so its old byte is kept for
        // comparison.
        const std::uint8_t third =
            rig.InstrumentByte(kToneMemoryStart + 2 * kToneMemoryStridePacked);
        // The backup passes the value 2 as well, on its way from 0 to 7. The text "Sending" keeps
        // the cancel for the second phase, where 2 means that two data sets are out and the third
        // is next.
        ProgressWatch progress(2, "Sending");
        rig.prompter.Answer(PromptButton::Ok);
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            ClickInFileList(dialog->FileDialog(), syx);
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        constexpr int kBackupRequests = 8; // four tones of two pieces
        // Eight backup entries and three sending entries make eleven. There have to be more,
        // because progress goes on after the cancel: what was sent is still read back.
        QVERIFY(progress.shown.size() > kBackupRequests + 3);
        // The last request has index 7. With two requests to a tone, 7 / 2 = 3, which is the
        // fourth data set.
        QCOMPARE(progress.shown[kBackupRequests - 1],
                 (std::pair<int, QString>{kBackupRequests - 1, "Backing up data set 4 of 4"}));
        QCOMPARE(Shown(progress.shown.begin() + kBackupRequests,
                       progress.shown.begin() + kBackupRequests + 3),
                 (Shown{{0, "Sending data set 1 of 4"},
                        {1, "Sending data set 2 of 4"},
                        {2, "Sending data set 3 of 4"}}));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("Loading stopped. Not sent, still as before in the instrument: data "
                             "sets 3 to 4 of 4"));
        // 'S' begins SECOND, the last name to go out. The byte checked next belongs to THIRD and
        // is unchanged, which puts the border exactly where the box says it is.
        QCOMPARE(rig.InstrumentByte(kToneMemoryStart + kToneMemoryStridePacked), std::uint8_t{'S'});
        QCOMPARE(rig.InstrumentByte(kToneMemoryStart + 2 * kToneMemoryStridePacked), third);
        QCOMPARE(ToneName(rig.session->memory.toneNames, 2, 1), std::string_view("SECOND    "));
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString());
    }

    // Cancel during the backup: nothing is sent, the box says so, no step.
    void ABackupCancelledHalfWayLoadsNothing() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.session->state.askBeforeOverwrite = false;
        QTemporaryDir dir;
        const QString syx = dir.filePath("two.syx");
        WriteFile(syx, {HandDataSet(kToneMemoryStart, ToneRecordNamed("FIRST     ")),
                        HandDataSet(kToneMemoryStart + kToneMemoryStridePacked,
                                    ToneRecordNamed("SECOND    "))});
        const std::uint8_t first = rig.InstrumentByte(kToneMemoryStart);
        const std::size_t steps = rig.session->history.Steps().size();
        // Two tones in two pieces make four requests. The value 2 is the first piece of the second
        // tone, so the cancel comes with one tone backed up and the other not.
        ProgressWatch progress(2, "Backing up");
        rig.prompter.Answer(PromptButton::Ok);
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            ClickInFileList(dialog->FileDialog(), syx);
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        // The whole record is compared, not just its beginning: an entry that starts with
        // "Sending" after the third would show that the load had gone on without a complete
        // backup.
        QCOMPARE(progress.shown, (Shown{{0, "Backing up data set 1 of 2"},
                                        {1, "Backing up data set 1 of 2"},
                                        {2, "Backing up data set 2 of 2"}}));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("Backing up was stopped, so nothing was loaded: the instrument is "
                             "as it was."));
        QCOMPARE(rig.InstrumentByte(kToneMemoryStart), first);
        QCOMPARE(rig.session->history.Steps().size(), steps);
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString());
    }

    // The question names what the library replaces. No means "not yet": the
    // dialog stays open on the chosen file and sends nothing; Yes then loads.
    void ALoadAsksWhatItReplaces() {
        // A static function, so the wording for several areas can be checked without a file or an
        // instrument. The flags are combined with |, and each adds its words to the list.
        QCOMPARE(OpenLibraryDialog::ReplacesText(ReadSystem | ReadToneNames | ReadPatchTemp),
                 QString("Loading this library replaces the instrument's system settings, tone "
                         "memory, patch being played. Go on?"));
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("tone.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("REFUSED   "))});
        const std::uint8_t before = rig.InstrumentByte(0x080000);
        RigOpenDialog dialog(rig);
        dialog.show();
        QVERIFY(ClickInFileList(dialog.FileDialog(), syx));
        const QStringList listed = Lines(dialog.Contents());
        QCOMPARE(listed, ReadWithCore(syx).lines);

        // This rig leaves askBeforeOverwrite as it starts, so the question comes up. In the tests
        // that turn it off, confirming goes straight to the backup.
        rig.prompter.Answer(PromptButton::No);
        AcceptButton(dialog.FileDialog())->click();
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("Loading this library replaces the instrument's tone memory. Go on?"));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.FileDialog()->isVisible());
        // The choice has to survive the refusal, because the next confirmation is made without
        // selecting the file again.
        QCOMPARE(dialog.FileDialog()->ChosenPath(), QFileInfo(syx).absoluteFilePath());
        QCOMPARE(Lines(dialog.Contents()), listed);
        QCOMPARE(rig.InstrumentByte(0x080000), before);
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString());

        rig.prompter.Answer(PromptButton::Yes);
        AcceptButton(dialog.FileDialog())->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'R'});
    }

    // A fault in the middle of the file: the reader keeps the data sets before
    // it ("Unknown format"), the question names their areas, and those are
    // sent and read back into the image.
    void ALibraryWithAFaultIsReadBackAsFarAsItWasSent() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("faulty.syx");
        // One byte differs from zero, so the test can tell this system area from the one in the
        // instrument. The two stray bytes after it begin no message, and the patch data set behind
        // them is whole but lies beyond the fault.
        Bytes system(kSystemAreaSize, 0);
        system[1] = 7;
        WriteFile(syx, {HandDataSet(kSystemAreaStart, system), Bytes{0x01, 0x02},
                        HandDataSet(kPatchTempStart, Bytes(kPatchRecordSize, 2))});
        QVERIFY(rig.session->memory.systemArea[1] != 7);
        // The answers are used up in the order of the boxes: Ok for "Unknown format" when the file
        // is clicked, then Yes for the question when it is confirmed.
        rig.prompter.Answer({PromptButton::Ok, PromptButton::Yes});
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            ClickInFileList(dialog->FileDialog(), syx);
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        const std::vector<Prompt>& boxes = rig.prompter.Prompts();
        QCOMPARE(boxes.size(), std::size_t{2});
        QCOMPARE(boxes[0].text, std::string("Unknown format"));
        // The patch is not named although the file holds one. The areas come from the data sets
        // that were read, not from the file as a whole.
        QCOMPARE(boxes[1].text,
                 std::string("Loading this library replaces the instrument's system settings. "
                             "Go on?"));
        QCOMPARE(rig.InstrumentByte(kSystemAreaStart + 1), std::uint8_t{7});
        QCOMPARE(rig.session->memory.systemArea[1], std::uint8_t{7});
    }

    // A file given on the command line (a file manager's double-click) opens
    // the dialog on it once the main window is up: listed, and loaded on OK.
    void TheFileArgumentOpensTheDialogOnIt() {
        QTemporaryDir dir;
        const QString syx = dir.filePath("given.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("GIVEN     "))});
        ShellRig::Options options = ProbeOptions();
        options.openFile = syx;
        ShellRig rig(options);
        // Queued before the start, so that the answer is there whenever the dialog for the given
        // file gets as far as its question.
        rig.prompter.Answer(PromptButton::Yes);
        QVERIFY(rig.StartUp());

        QStringList lines;
        QString directory;
        // No command opens the dialog here. It comes up from the event loop that QTRY_VERIFY runs
        // below, which is why the callback can still be registered after StartUp.
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            lines = Lines(dialog->Contents());
            directory = dialog->FileDialog()->directory().absolutePath();
            AcceptButton(dialog->FileDialog())->click();
        });
        QTRY_VERIFY(!lines.isEmpty());
        QCOMPARE(lines, ReadWithCore(syx).lines);
        QCOMPARE(directory, QDir(dir.path()).absolutePath());
        QTRY_COMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'G'});
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1}); // the question before the load
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("Loading this library replaces the instrument's tone memory. Go on?"));
    }

    // A library file dropped on a window opens the dialog on it, as the file
    // argument does; another file is not taken.
    void ADroppedFileOpensTheDialogOnIt() {
        QTemporaryDir dir;
        const QString syx = dir.filePath("dropped.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("DROPPED   "))});
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        rig.Frame().Command(CommandId::kMidiMonitor);
        QWidget* monitor = nullptr;
        // The drop is made on a window other than the frame, and it is found by its title because
        // the rig gives no access to it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == "MIDI Monitor") {
                monitor = window;
            }
        }
        QVERIFY(monitor && monitor->acceptDrops());
        // Sends the two events a real drop consists of, enter and then drop, straight to the
        // window. The result is true only if the window accepts both.
        const auto drop = [monitor](const QString& path) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(monitor, &enter);
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(monitor, &dropped);
            return enter.isAccepted() && dropped.isAccepted();
        };
        // The file does not exist; only its name is given. The refusal is checked before the
        // callback is registered, and without a box being answered.
        QVERIFY(!drop(dir.filePath("notes.txt")));
        QStringList lines;
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            lines = Lines(dialog->Contents());
            // Opening and listing is all that is tested, so the dialog is left without a load and
            // no answer has to be queued.
            dialog->reject();
        });
        QVERIFY(drop(syx));
        QTRY_VERIFY(!lines.isEmpty());
        QCOMPARE(lines, ReadWithCore(syx).lines);
    }

    // A file a later start hands over opens the dialog on it as the file
    // argument does, but not inside a box that is in front: it waits until
    // that box is closed.
    void AFileFromALaterStartOpensTheDialogOnceNoBoxIsInFront() {
        QTemporaryDir dir;
        const QString syx = dir.filePath("handed.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("HANDED    "))});
        ShellRig rig(ProbeOptions());
        rig.prompter.Answer(PromptButton::Yes);
        QVERIFY(rig.StartUp());
        int raised = 0;
        // Two SingleInstance objects on the same folder stand for two starts of the program. This
        // one came first and is asked to raise itself; the temporary one below plays the later
        // start and hands over the file.
        SingleInstance first(dir.path(), [&raised] { ++raised; });
        first.SetFileHandler([&rig](const QString& file) { rig.app->OpenGivenFile(file); });

        // An application-modal box of no particular kind. Any dialog would do, since what counts
        // is that something is in front.
        QDialog inFront(&rig.Frame());
        inFront.setWindowModality(Qt::ApplicationModal);
        inFront.show();
        QStringList lines;
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            lines = Lines(dialog->Contents());
            AcceptButton(dialog->FileDialog())->click();
        });
        QVERIFY(SingleInstance(dir.path()).AskFirstToRaise(syx));
        QTRY_COMPARE(raised, 1);
        // raised has reached 1, so the request has arrived. The wait leaves time for a dialog that
        // wrongly opens at once; without it an empty lines could merely mean that it was not up
        // yet.
        QTest::qWait(500);
        QVERIFY(lines.isEmpty());
        inFront.close();

        QTRY_VERIFY(!lines.isEmpty());
        QCOMPARE(lines, ReadWithCore(syx).lines);
        QTRY_COMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'H'});
    }

    // Cancel, or confirming a file without data sets, sends nothing and
    // leaves the editor alone.
    void CancelOrAnEmptyLibrarySendsNothing() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("tone.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("CANCELLED "))});
        const QString empty = dir.filePath("empty.syx");
        // A file of zero bytes counts as readable and simply holds no data sets: it brings neither
        // an "Unknown format" box nor a question about overwriting.
        WriteFile(empty, {});
        ProbeEditor* editor = Probe(rig.Frame());
        const std::uint8_t before = rig.InstrumentByte(0x080000);

        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            ClickInFileList(dialog->FileDialog(), syx);
            RejectButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            ClickInFileList(dialog->FileDialog(), empty);
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);

        // Gives a redraw that had been put off the time to happen, so that the count of zero below
        // means something.
        QTest::qWait(50);
        QCOMPARE(rig.InstrumentByte(0x080000), before);
        QCOMPARE(editor->refreshes, 0);
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString());
        QVERIFY(rig.prompter.Prompts().empty());
    }

    // A name typed and confirmed without a click in the list is read then,
    // so the confirmed file is the one that goes out.
    void ATypedFileNameIsReadOnConfirm() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        rig.session->state.askBeforeOverwrite = false;
        QTemporaryDir dir;
        const QString syx = dir.filePath("typed.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("TYPED     "))});
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            // Typed names without a path are looked up in the folder the dialog stands in, so it
            // is set before the name is typed.
            dialog->FileDialog()->setDirectory(dir.path());
            TypeFileName(dialog->FileDialog(), "typed.syx");
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        QCOMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'T'});
        QCOMPARE(ToneName(rig.session->memory.toneNames, 2, 0), std::string_view("TYPED     "));
    }

    // A typed name shows the file's contents as soon as it names a library
    // file, as a click in the list does; a file that is none stays quiet
    // until it is confirmed.
    void ATypedFileNameShowsItsContentsOnceItNamesAFile() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("typed.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("TYPED     "))});
        {
            QFile file(dir.filePath("notes.syx"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some words\n");
        }
        RigOpenDialog dialog(rig);
        dialog.show();
        dialog.FileDialog()->setDirectory(dir.path());

        // One character short of the file's name. A half-typed name is an ordinary state and must
        // neither list anything nor complain.
        TypeFileName(dialog.FileDialog(), "typed.sy");
        QVERIFY(Lines(dialog.Contents()).isEmpty());
        TypeFileName(dialog.FileDialog(), "typed.syx");
        QCOMPARE(Lines(dialog.Contents()), ReadWithCore(syx).lines);
        // A full path works like a bare name, whatever folder the dialog shows.
        TypeFileName(dialog.FileDialog(), syx);
        QCOMPARE(Lines(dialog.Contents()), ReadWithCore(syx).lines);
        // This file exists but is no library. The list is emptied so that it does not go on
        // showing typed.syx, and the box is held back because the user may still be typing.
        TypeFileName(dialog.FileDialog(), "notes.syx");
        QVERIFY(Lines(dialog.Contents()).isEmpty());
        QVERIFY(rig.prompter.Prompts().empty());
        TypeFileName(dialog.FileDialog(), "typed.syx");
        QCOMPARE(Lines(dialog.Contents()), ReadWithCore(syx).lines);
        QVERIFY(rig.prompter.Prompts().empty());
    }

    // A typed name that is no library gives its box and keeps the dialog
    // open; nothing is sent. Typing a library then loads it.
    void ATypedFileThatIsNoLibraryKeepsTheDialogOpen() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.session->state.askBeforeOverwrite = false;
        QTemporaryDir dir;
        {
            QFile file(dir.filePath("notes.syx"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some words\n");
        }
        WriteFile(dir.filePath("typed.syx"),
                  {HandDataSet(0x080000, ToneRecordNamed("TYPED     "))});
        const std::uint8_t before = rig.InstrumentByte(0x080000);
        RigOpenDialog dialog(rig);
        dialog.show();
        dialog.FileDialog()->setDirectory(dir.path());

        // The one answer is for notes.syx. typed.syx needs none: it reads without a fault, and the
        // question about overwriting is turned off.
        rig.prompter.Answer(PromptButton::Ok);
        TypeAndConfirm(dialog.FileDialog(), "notes.syx");
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text, std::string("Unknown format"));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.FileDialog()->isVisible());
        QCOMPARE(rig.InstrumentByte(0x080000), before);

        TypeAndConfirm(dialog.FileDialog(), "typed.syx");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'T'});
    }

    // A file without a dot in its name is listed under all files.
    void AllFilesListsAFileWithoutADot() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString dump = dir.filePath("TONEDUMP");
        WriteFile(dump, {HandDataSet(0x080000, ToneRecordNamed("NO DOT    "))});
        RigOpenDialog dialog(rig);
        dialog.show();
        // The library filter takes names ending in .syx or .mid, so this file can only be reached
        // once the filter is changed. Selecting it through the list shows that the wider filter
        // really lists it.
        QVERIFY(ClickInFileList(dialog.FileDialog(), dump));
        QCOMPARE(Lines(dialog.Contents()), ReadWithCore(dump).lines);
        QCOMPARE(dialog.Library().size(), std::size_t{1});
    }

    // The library file dialogs start in the user's folder, not the working
    // directory, on both library types at once; the folder and filter they
    // were confirmed with come back in the next run's dialogs, from
    // QUILLAN.INI's own section.
    void FileDialogsStartInTheUsersFolderAndKeepTheLastOne() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.session->state.askBeforeOverwrite = false;
        const QString start = FileDialogMemory::StartFolder();
        QVERIFY(start == QDir::homePath() || start.startsWith(QDir::homePath()));
        QTemporaryDir dir;
        const QString dump = dir.filePath("TONEDUMP");
        WriteFile(dump, {HandDataSet(0x080000, ToneRecordNamed("KEPT      "))});
        {
            // The block ends the first dialog before the settings file is read and a second dialog
            // is built, as between two runs.
            RigOpenDialog dialog(rig);
            LibraryFileDialog* files = dialog.FileDialog();
            QCOMPARE(files->directory().absolutePath(), start);
            QCOMPARE(files->nameFilters().first(), QString("Library files (*.syx *.mid)"));
            QCOMPARE(files->selectedNameFilter(), QString("Library files (*.syx *.mid)"));
            dialog.show();
            QVERIFY(ClickInFileList(files, dump)); // under all files: no dot
            AcceptButton(files)->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const QString ini = rig.session->state.settingsPath.c_str();
        const QSettings kept(ini, QSettings::IniFormat);
        QCOMPARE(kept.value("Files/Folder").toString(), QDir(dir.path()).absolutePath());
        // The test never picks a filter itself. "All Files (*)" was set while selecting TONEDUMP
        // and was kept when the dialog was confirmed.
        QCOMPARE(kept.value("Files/OpenLibraryFilter").toString(), QString("All Files (*)"));
        QCOMPARE(kept.value("MIDI/SysExChannel").toInt(), 16); // the MIDI section stays
        {
            RigOpenDialog dialog(rig);
            QCOMPARE(dialog.FileDialog()->directory().absolutePath(),
                     QDir(dir.path()).absolutePath());
            QCOMPARE(dialog.FileDialog()->selectedNameFilter(), QString("All Files (*)"));
            // The folder is shared between opening and saving, but the filter is not: the save
            // dialog comes up in the new folder with its own default type.
            SaveLibraryDialog save(&rig.Frame(), rig.session->state, rig.session->link,
                                   rig.session->save);
            QCOMPARE(save.FileDialog()->directory().absolutePath(),
                     QDir(dir.path()).absolutePath());
            QCOMPARE(save.FileDialog()->selectedNameFilter(), QString("Sys Ex/MIDIEX (*.syx)"));
            QCOMPARE(save.Comment()->placeholderText(), QString("Saved only in .mid files"));
        }
        // With the remembered folder gone, a new dialog has to fall back to the start folder. The
        // removal comes last because the checks above still need the folder.
        QVERIFY(dir.remove());
        RigOpenDialog gone(rig);
        QCOMPARE(gone.FileDialog()->directory().absolutePath(), start);
    }

    // Open Library discards the tone library held before, also when it is
    // cancelled: the next tone library lists its own tones only.
    void OpenLibraryDiscardsTheToneLibraryHeldBefore() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString three = dir.filePath("three.syx");
        WriteFile(three, {HandDataSet(0x040000, ToneRecordNamed("First     ")),
                          HandDataSet(0x040200, ToneRecordNamed("Second    ")),
                          HandDataSet(0x040400, ToneRecordNamed("Third     "))});
        const QString one = dir.filePath("one.syx");
        WriteFile(one, {HandDataSet(0x040000, ToneRecordNamed("Only      "))});

        // Each call runs Select Tone anew, so what the second call finds held over can only come
        // from the session and not from the dialog.
        QCOMPARE(ToneLibraryLines(rig, three),
                 (QStringList{"First     ", "Second    ", "Third     "}));
        // Cancelled without a file being chosen, which shows that opening the dialog is enough to
        // discard the library held before.
        WhenShown<OpenLibraryDialog>(
            [](OpenLibraryDialog* dialog) { RejectButton(dialog->FileDialog())->click(); });
        rig.Frame().Command(CommandId::kOpenLibrary);
        QCOMPARE(ToneLibraryLines(rig, one), QStringList{"Only      "});
    }

    // The real files list in the dialog as the classifier builds them.
    void RealFilesListAsTheClassifierSays() {
        const std::filesystem::path root = kRealData.toStdString();
        // The data need not be present on each machine, so its absence skips the test and does not
        // fail it.
        if (!std::filesystem::is_directory(root)) {
            QSKIP("real test data not found under " VARNOCK_TESTDATA_DIR);
        }
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        RigOpenDialog dialog(rig);
        dialog.show();
        int files = 0;
        for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
            if (!item.is_regular_file() || item.path().filename() == "SOURCES.md") {
                continue;
            }
            const QString path = QString::fromStdString(item.path().string());
            const CoreRead core = ReadWithCore(path);
            // One rig serves all the files and its prompts pile up, so the box for a file is told
            // by the count going up by one.
            const std::size_t boxes = rig.prompter.Prompts().size();
            // The core reader has already said how the file will end, so an answer is queued only
            // where a box is due.
            if (core.status != FileStatus::Read) {
                rig.prompter.Answer(PromptButton::Ok);
            }
            QVERIFY2(ClickInFileList(dialog.FileDialog(), path), qPrintable(path));
            // Compared for faulty files too: what was read before the fault has to be listed just
            // as the core reader gives it.
            QCOMPARE(Lines(dialog.Contents()), core.lines);
            QCOMPARE(dialog.Library().size(), core.library.size());
            if (core.status != FileStatus::Read) {
                QCOMPARE(rig.prompter.Prompts().size(), boxes + 1);
                QCOMPARE(rig.prompter.Prompts().back().text,
                         std::string(FileStatusText(core.status)));
            }
            ++files;
        }
        // A folder without a single usable file would otherwise pass without anything having been
        // compared.
        QVERIFY(files > 0);
    }

    // Beside each line of the factory dump, the same data set in the user's
    // terms: a tone by its slot and name, blocks of patches and timbres by the
    // slots they span; texts and areas outside the slots have none.
    void TheContentsNameTheSlotsOfTheFactoryDump() {
        const QString path = kRealData + "/roland-d10-d20-d5-factory/D5__ORIG.MID";
        if (!QFileInfo::exists(path)) {
            QSKIP("real test data not found under " VARNOCK_TESTDATA_DIR);
        }
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        RigOpenDialog dialog(rig);
        dialog.show();
        QVERIFY(ClickInFileList(dialog.FileDialog(), path));
        const QStringList lines = Lines(dialog.Contents());
        const QStringList records = Lines(dialog.Contents(), 1);
        QCOMPARE(lines, ReadWithCore(path).lines);
        const std::pair<int, const char*> rows[] = {
            {0, ""},
            {1, ""},
            {2, "Timbre memory A11 - 1 to A48 - 32"},
            {6, "Patch memory A11 - 1 to A17 - 7"},
            {25, "Tone memory i01 TouchPiano"},
            {88, "Tone memory i64 Airport"},
            {89, ""},
        };
        for (const auto& [row, record] : rows) {
            QCOMPARE(records.value(row), QString(record));
        }
        QCOMPARE(lines.value(25), QString("Tone mem  @ 0x80000: TouchPiano"));
        auto* contents = dialog.Contents();
        contents->setFocus();
        contents->setCurrentItem(contents->Row(24));
        QTest::keyClick(contents, Qt::Key_Down);
        QCOMPARE(contents->currentItem()->text(1), QString("Tone memory i01 TouchPiano"));
    }

    // A label with a mnemonic shows it underlined only as the buddy of its
    // control; otherwise the "&" is shown as it stands.
    void FileDialogLabelsAreBuddiesOfTheirControls() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        RigOpenDialog open(rig);
        SaveLibraryDialog save(&rig.Frame(), rig.session->state, rig.session->link,
                               rig.session->save);
        // The object names are those of the widgets QFileDialog builds for itself. They exist only
        // while the dialog is drawn by Qt and not by the system.
        const struct {
            QFileDialog* files;
            const char* label;
            QString text;
            const char* control;
        } cases[] = {
            {open.FileDialog(), "fileNameLabel", "File &Name:", "fileNameEdit"},
            {open.FileDialog(), "fileTypeLabel", "List Files of &Type:", "fileTypeCombo"},
            {open.FileDialog(), "lookInLabel", "&Directories:", "lookInCombo"},
            {save.FileDialog(), "fileNameLabel", "File &Name:", "fileNameEdit"},
            {save.FileDialog(), "fileTypeLabel", "Save File As &Type:", "fileTypeCombo"},
            {save.FileDialog(), "lookInLabel", "&Directories:", "lookInCombo"},
        };
        for (const auto& c : cases) {
            const auto* label = c.files->findChild<QLabel*>(c.label);
            QVERIFY2(label, c.label);
            QCOMPARE(label->text(), c.text);
            // The buddy is tested for null first: if both the buddy and the control were missing,
            // comparing two null pointers would pass.
            QVERIFY2(label->buddy() && label->buddy() == c.files->findChild<QWidget*>(c.control),
                     qPrintable(c.text));
        }
    }

    // The lines that save one record name it as the instrument holds it now.
    void SaveDataNamesTheRecordsItSaves() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        SynthMemory& memory = rig.session->memory;
        // The names are written into the session's memory and not into the instrument, so the
        // lines must come from there. Index 2 is the third part and shows as "Tone temp 3"; the
        // spaces that fill the name up are dropped.
        std::copy_n("Fretless  ", 10, memory.toneTemps[2].begin());
        std::copy_n("Live Set        ", 16, memory.patchTemp.begin() + kPatchName);
        memory.partTimbres[0].bytes[kTimbreToneGroup] = kGroupI;
        memory.partTimbres[0].bytes[kTimbreToneNumber] = 4;
        SetInternalToneName(memory.toneNames, 4, "MyPiano   ");
        QStringList records;
        WhenShown<SaveLibraryDialog>([&](SaveLibraryDialog* dialog) {
            records = Lines(dialog->SaveData(), 1);
            RejectButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kSaveLibrary);
        QCOMPARE(records.value(9), QString("Tone temp 3 Fretless"));
        QCOMPARE(records.value(15), QString("Timbre temp 1 i05 MyPiano"));
        QCOMPARE(records.value(23), QString("Patch temp Live Set"));
        QCOMPARE(records.value(0), QString("Tone temp 1 to 8"));
    }

    // "&Save" with nothing marked keeps the dialog open; nothing is written.
    void NothingSelectedKeepsTheDialogOpen() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Save Library"));
        QCOMPARE(rig.session->state.helpContext, 1056u);
        QCOMPARE(dialog.SaveData()->Count(), 26);
        QCOMPARE(dialog.SaveData()->Row(0)->text(0), QString("TONE TEMP AREA"));
        QCOMPARE(dialog.SaveData()->Row(25)->text(0), QString("PATCH MEMORY bank B"));
        QVERIFY(dialog.SaveData()->selectedItems().isEmpty());
        QCOMPARE(dialog.SaveData()->Row(1)->text(1), QString("Tone memory i01 to i32"));
        // The numbers run on through the banks: bank B has 8 x 8 = 64 patches and begins at 65, so
        // it ends at 128.
        QCOMPARE(dialog.SaveData()->Row(25)->text(1),
                 QString("Patch memory B11 - 65 to B88 - 128"));
        QCOMPARE(dialog.SaveData()->Row(6)->text(1), QString());
        dialog.FileDialog()->setDirectory(dir.path());
        TypeFileName(dialog.FileDialog(), "nothing.syx");
        rig.prompter.Answer(PromptButton::Ok);
        AcceptButton(dialog.FileDialog())->click();
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        const Prompt& box = rig.prompter.Prompts()[0];
        QCOMPARE(box.text, std::string("Nothing selected!"));
        QCOMPARE(box.caption, std::string("Varnock"));
        QCOMPARE(box.icon, PromptIcon::Exclamation);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.FileDialog()->isVisible());
        QVERIFY(!QFile::exists(dir.filePath("nothing.syx")));
    }

    // A check mark shows each chosen line; a tick chooses it as a click does,
    // and the next dialog comes up with what the last save took.
    void CheckMarksShowTheChoiceAndTheNextDialogKeepsIt() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        {
            SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                     rig.session->save);
            dialog.show();
            RecordList* lines = dialog.SaveData();
            QCOMPARE(lines->Row(1)->checkState(0), Qt::Unchecked);
            lines->Row(1)->setCheckState(0, Qt::Checked);
            QVERIFY(lines->Row(1)->isSelected());
            lines->Row(6)->setSelected(true);
            QCOMPARE(lines->Row(6)->checkState(0), Qt::Checked);
            lines->Row(6)->setCheckState(0, Qt::Unchecked);
            QVERIFY(!lines->Row(6)->isSelected());
            lines->Row(6)->setSelected(true);
            dialog.FileDialog()->setDirectory(dir.path());
            TypeFileName(dialog.FileDialog(), "two.syx");
            AcceptButton(dialog.FileDialog())->click();
            QTRY_VERIFY(QFile::exists(dir.filePath("two.syx")));
        }
        QCOMPARE(rig.session->save.saveSelection, (1u << 1) | (1u << 6));
        SaveLibraryDialog again(&rig.Frame(), rig.session->state, rig.session->link,
                                rig.session->save);
        QStringList chosen;
        for (int i = 0; i < again.SaveData()->Count(); ++i) {
            QTreeWidgetItem* row = again.SaveData()->Row(i);
            // Checks each line, the unchosen ones included, so that neither a mark without a
            // selection nor a selection without a mark gets through.
            QCOMPARE(row->checkState(0) == Qt::Checked, row->isSelected());
            if (row->isSelected()) {
                chosen << QString::number(i);
            }
        }
        QCOMPARE(chosen, (QStringList{"1", "6"}));
    }

    // The offered name takes on the extension of the chosen type, 0 for .syx and 1 for .mid. A
    // typed name is kept: going back to type 0 leaves "mine.syx" and does not bring "untitled.syx"
    // back.
    void TheDefaultFileNameFollowsTheType() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        dialog.show();
        auto* name = dialog.FileDialog()->findChild<QLineEdit*>("fileNameEdit");
        QCOMPARE(name->text(), QString("untitled.syx"));
        ChooseFileType(dialog.FileDialog(), 1);
        QCOMPARE(name->text(), QString("untitled.mid"));
        TypeFileName(dialog.FileDialog(), "mine.syx");
        ChooseFileType(dialog.FileDialog(), 0);
        QCOMPARE(name->text(), QString("mine.syx"));
    }

    // The full list has 26 lines, the last three of them for patches: the temp area and the two
    // banks. Leaving those out gives 23, and because they stand at the end, the other lines keep
    // their numbers and with them their bits in saveSelection.
    void WithoutThePatchAreaTheListStopsAt23Lines() {
        ShellRig::Options options;
        options.patchAreaPresent = false;
        ShellRig rig(options);
        QVERIFY(rig.StartUp());
        QVERIFY(!rig.session->link.patchAreaPresent);
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        QCOMPARE(dialog.SaveData()->Count(), 23);
        QCOMPARE(dialog.SaveData()->Row(22)->text(0), QString("TIMBRE TEMP 8"));
    }

    // The chosen areas come back from the file, and the choices are offered
    // again at the next save.
    void SavingChosenAreasWritesAFileThatReadsBack() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("system.syx");
        // Declared before the save starts, so that its box is caught from the first value on.
        ProgressWatch progress;
        SaveThroughDialog(rig, syx, 0, {"SYSTEM", "TIMBRE TEMP 3"}, "kept");
        QVERIFY(rig.prompter.Prompts().empty());
        // Two blocks give three values: 0 and 1 before each block, then 2 when both are done,
        // still under the text of the last one.
        QCOMPARE(progress.shown, (Shown{{0, "Saving block 1 of 2"},
                                        {1, "Saving block 2 of 2"},
                                        {2, "Saving block 2 of 2"}}));
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString("Saved library to system.syx"));
        const QByteArray bytes = FileBytes(syx);
        // The timbre's message takes 26 bytes and the system's 60, with nothing added around them
        // in an exclusive file.
        QCOMPARE(bytes.size(), 26 + 60);
        const CoreRead read = ReadWithCore(syx);
        QCOMPARE(read.status, FileStatus::Read);
        QCOMPARE(read.library.size(), std::size_t{2});
        QCOMPARE(read.library[0].address, TimbreTempAddress(2));
        QCOMPARE(read.library[1].address, kSystemAreaStart);
        for (int i = 0; i < kSystemAreaSize; ++i) {
            QCOMPARE(read.library[1].data[static_cast<std::size_t>(i)],
                     rig.InstrumentByte(kSystemAreaStart + static_cast<SynthAddress>(i)));
        }

        QCOMPARE(rig.session->save.saveComment, std::string("kept"));
        QCOMPARE(rig.session->save.saveFileType, LibraryFileType::Exclusive);
        QCOMPARE(rig.session->save.saveSelection, (1u << 6) | (1u << 17));
        // Changed by hand to see that the next dialog takes its type from the session and does not
        // fall back to the first one.
        rig.session->save.saveFileType = LibraryFileType::Midi;
        SaveLibraryDialog again(&rig.Frame(), rig.session->state, rig.session->link,
                                rig.session->save);
        QCOMPARE(again.Comment()->text(), QString("kept"));
        QCOMPARE(again.Comment()->maxLength(), 128);
        QCOMPARE(again.FileDialog()->selectedNameFilter(), QString("MIDI File (*.mid)"));
    }

    // An instrument without the patch area does not answer for it: that
    // block is left out (Cancel), the rest is saved, and the last box says
    // how many blocks the file lacks.
    void ABlockLeftOutIsToldInTheLastBox() {
        ShellRig::Options options;
        options.patchAreaPresent = false;
        ShellRig rig(options);
        QVERIFY(rig.StartUp());
        // StartUp has found the area missing and cleared the flag. Setting it again makes the
        // dialog offer a block that the instrument will not answer for.
        rig.session->link.patchAreaPresent = true; // so the list offers the patch lines
        QTemporaryDir dir;
        const QString syx = dir.filePath("partial.syx");
        // Cancel gives up the block that timed out, and only that one; Ok closes the last box. The
        // save itself goes on in between.
        rig.prompter.Answer({PromptButton::Cancel, PromptButton::Ok});
        SaveThroughDialog(rig, syx, 0, {"SYSTEM", "PATCH TEMP AREA"}, "");
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{2});
        QCOMPARE(rig.prompter.Prompts()[0].caption, std::string("Sysex Request Timeout"));
        const Prompt& last = rig.prompter.Prompts()[1];
        QCOMPARE(last.text, std::string("Library saved without 1 of 2 blocks (no answer)"));
        QCOMPARE(last.caption, std::string("Varnock"));
        // The 60 bytes are the system's message alone. The missing patch leaves no gap or
        // placeholder in the file.
        QCOMPARE(FileBytes(syx).size(), 60);
    }

    // Cancel half way leaves the old file as it was and says so; nothing is
    // left beside it.
    void ASaveCancelledHalfWayLeavesTheFileAsItWas() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.syx");
        // Two bytes that no save here would produce, so an untouched file can be told from a
        // rewritten one.
        WriteFile(path, {Bytes{0xF0, 0xF7}});
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        dialog.show();
        PrepareSave(dialog, path, {"TONE MEMORY i01-i32"});
        // Created after the dialog but before the save, which is when the progress box appears.
        // The value 5 means five blocks read and the sixth of 32 under way.
        ProgressWatch progress(5);
        rig.prompter.Answer({PromptButton::Yes, PromptButton::Ok});
        AcceptButton(dialog.FileDialog())->click();
        // Nothing may be recorded after the cancelled value, so the save stopped there and did not
        // run through the other blocks.
        QCOMPARE(progress.shown.back(), (std::pair<int, QString>{5, "Saving block 6 of 32"}));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{2});
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("kept.syx already exists.\nDo you want to replace it?"));
        const Prompt& box = rig.prompter.Prompts()[1];
        QCOMPARE(box.text, std::string("Saving stopped. Nothing was written to kept.syx."));
        QCOMPARE(box.caption, std::string("Varnock"));
        QCOMPARE(FileBytes(path), QByteArray("\xF0\xF7"));
        // Looks for files left beside the target, such as a half-written one under another name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.syx"});
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString());
    }

    // The instrument dies half-way through a save onto an existing file: one
    // time-out box, then, a few blocks in a row later, one question. Keeping
    // the old file is its default; the other choice saves what was read.
    void AnInstrumentThatDiesHalfWayIsAskedAboutOnce_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<int>("fileSize");
        // The button travels through the table as an int and is cast back where the answers are
        // queued. Keeping the old file leaves its two bytes.
        QTest::newRow("keep") << static_cast<int>(PromptButton::No)
                              << "Saving stopped. Nothing was written to kept.syx." << 2;
        // The instrument stops at the fifth request, so four of the 32 blocks are read and 28 are
        // missing. Each is a message of 256 bytes, which makes a file of 4 x 256 = 1024.
        QTest::newRow("save what was read")
            << static_cast<int>(PromptButton::Yes)
            << "Library saved without 28 of 32 blocks (no answer)" << 4 * 256;
    }
    void AnInstrumentThatDiesHalfWayIsAskedAboutOnce() {
        QFETCH(int, choice);
        QFETCH(QString, endText);
        QFETCH(int, fileSize);
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.syx");
        WriteFile(path, {Bytes{0xF0, 0xF7}});
        int requests = 0;
        // Counts the messages with 0x11 as their fifth byte and stops the device at the fifth of
        // them, so four are answered. The size is tested first because shorter messages pass
        // through here too. Comparing with == stops the device once, not again at each later
        // request.
        rig.Recorder().onLongSent = [&](const Bytes& message) {
            if (message.size() > 4 && message[4] == 0x11 && ++requests == 5) {
                rig.instrument->Device().Stop();
            }
        };
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        dialog.show();
        PrepareSave(dialog, path, {"TONE MEMORY i01-i32"});
        // In the order of the boxes: Yes to replacing the existing file, Cancel for the first
        // time-out, the row's choice for the question, Ok for the closing box. A second time-out
        // box would take the wrong answer and spoil the count of four.
        rig.prompter.Answer({PromptButton::Yes, PromptButton::Cancel,
                             static_cast<PromptButton>(choice), PromptButton::Ok});
        AcceptButton(dialog.FileDialog())->click();
        // The callback refers to local variables of this test, so it is taken off before they go
        // out of scope.
        rig.Recorder().onLongSent = nullptr;
        const std::vector<Prompt>& boxes = rig.prompter.Prompts();
        QCOMPARE(boxes.size(), std::size_t{4});
        QCOMPARE(boxes[1].caption, std::string("Sysex Request Timeout"));
        const Prompt& question = boxes[2];
        QCOMPARE(question.text, std::string("The instrument stopped answering."));
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QCOMPARE(question.defaultButton, PromptButton::No);
        QCOMPARE(question.buttonTexts,
                 (std::vector<std::string>{"Save what was read", "Stop and keep the old file"}));
        QCOMPARE(QString::fromStdString(boxes[3].text), endText);
        QCOMPARE(FileBytes(path).size(), fileSize);
        // Holds for both rows: whether the old file is kept or replaced, it ends up as the only
        // one in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.syx"});
    }

    // A read-only target is replaced only after a question that says so; No
    // leaves it as it was and the dialog open. No box of the file dialog's
    // own comes up besides.
    void AReadOnlyTargetIsReplacedOnlyAfterAsking_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void AReadOnlyTargetIsReplacedOnlyAfterAsking() {
        QFETCH(bool, replace);
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.syx");
        WriteFile(path, {Bytes{0xF0, 0xF7}});
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Set if Qt's file dialog puts up a message box of its own. Such a box does not pass
        // through rig.prompter, so the count of prompts would not show it; it is also closed at
        // once, or the test would wait on it.
        bool foreignBox = false;
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        WhenShown<QMessageBox>(
            [&](QMessageBox* box) {
                foreignBox = true;
                box->reject();
            },
            &dialog);
        dialog.show();
        PrepareSave(dialog, path, {"SYSTEM"});
        rig.prompter.Answer(replace ? PromptButton::Yes : PromptButton::No);
        AcceptButton(dialog.FileDialog())->click();
        QVERIFY(!foreignBox);
        // One question covers both facts. The usual "already exists" box does not come up in
        // addition to the one about the read-only file.
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        const Prompt& box = rig.prompter.Prompts()[0];
        QCOMPARE(box.text, std::string("kept.syx is read-only.\nReplace it all the same?"));
        QCOMPARE(box.caption, std::string("Varnock"));
        QCOMPARE(box.buttons, PromptButtons::YesNo);
        QCOMPARE(box.defaultButton, PromptButton::No);
        // Replaced, the file holds the system's message of 60 bytes; refused, it still has its
        // two.
        QCOMPARE(FileBytes(path).size(), replace ? 60 : 2);
        QCOMPARE(dialog.isVisible(), !replace);
    }

    // A MIDI file lists its comment and the credit text around the data sets
    // and loads the same data sets as the exclusive file of that selection.
    void SavedMidiFileOpensWithCommentAndCredit() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString mid = dir.filePath("saved.mid");
        const QString syx = dir.filePath("saved.syx");
        SaveThroughDialog(rig, mid, 1, {"SYSTEM", "PATCH TEMP AREA"}, "my comment");
        // The same areas as in the MIDI file, so this file can serve as the yardstick for its data
        // sets.
        SaveThroughDialog(rig, syx, 0, {"SYSTEM", "PATCH TEMP AREA"}, "");
        QVERIFY(FileBytes(mid).startsWith("MThd"));

        RigOpenDialog dialog(rig);
        dialog.show();
        QVERIFY(ClickInFileList(dialog.FileDialog(), mid));
        QVERIFY(rig.prompter.Prompts().empty());
        const QStringList lines = Lines(dialog.Contents());
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first(), QString("\"my comment\""));
        QVERIFY(lines.last().startsWith('"') && lines.last().endsWith('"'));
        // Skips the comment in front and leaves out the credit behind, which exist in the MIDI
        // file alone.
        QCOMPARE(lines.mid(1, 2), ReadWithCore(syx).lines);
        const CoreRead fromSyx = ReadWithCore(syx);
        QCOMPARE(dialog.Library().size(), fromSyx.library.size());
        // The sizes are compared first, so the index stays valid in both libraries.
        for (std::size_t i = 0; i < fromSyx.library.size(); ++i) {
            QCOMPARE(dialog.Library()[i].address, fromSyx.library[i].address);
            QCOMPARE(dialog.Library()[i].length, fromSyx.library[i].length);
        }
    }

  private:
    // Runs Select Tone through the frame, loads path with "&Library" through
    // its file dialog and gives the library lines the list then shows.
    static QStringList ToneLibraryLines(ShellRig& rig, const QString& path) {
        QStringList shown;
        WhenShown<SelectToneDialog>([&](SelectToneDialog* dialog) {
            // Registered inside the outer callback and before the click, because clicking "4" runs
            // the file dialog and comes back when that is closed. Only then does list "101" hold
            // the new lines.
            WhenShown<QFileDialog>([&](QFileDialog* files) { TypeAndConfirm(files, path); });
            dialog->findChild<QPushButton*>("4")->click();
            shown = Lines(dialog->findChild<QListWidget*>("101")).mid(kSelectToneLibraryLine);
            dialog->reject();
        });
        rig.Frame().Command(CommandId::kSelectTone);
        return shown;
    }

    // Fills the dialog in for a save of areas to path, as the user does.
    static void PrepareSave(SaveLibraryDialog& dialog, const QString& path,
                            const QStringList& areas, int type = 0) {
        LibraryFileDialog* files = dialog.FileDialog();
        // Folder and type come before the name. Choosing a type rewrites the extension of the
        // offered name, so the name is typed last and stands as given.
        files->setDirectory(QFileInfo(path).absolutePath());
        ChooseFileType(files, type);
        TypeFileName(files, QFileInfo(path).fileName());
        for (const QString& area : areas) {
            // A text that matches no line selects nothing and raises no error here; the save then
            // ends with "Nothing selected!". Each match is added to what is already selected, so
            // lines offered again from an earlier save stay chosen.
            for (QTreeWidgetItem* item : dialog.SaveData()->findItems(area, Qt::MatchExactly)) {
                item->setSelected(true);
            }
        }
    }

    // Runs the Save Library command through the frame: type, areas, comment, "&Save".
    void SaveThroughDialog(ShellRig& rig, const QString& path, int type, const QStringList& areas,
                           const QString& comment) {
        bool acted = false;
        WhenShown<SaveLibraryDialog>([&](SaveLibraryDialog* dialog) {
            LibraryFileDialog* files = dialog->FileDialog();
            PrepareSave(*dialog, path, areas, type);
            dialog->Comment()->setText(comment);
            // Set before the click, so that it tells whether the dialog came up at all, apart from
            // how the save went.
            acted = true;
            AcceptButton(files)->click();
        });
        rig.Frame().Command(CommandId::kSaveLibrary);
        // As in WriteFile, a failure in here leaves only this helper. Boxes that the save brings
        // up need their answers queued by the caller beforehand.
        QVERIFY(acted);
        QVERIFY(QFile::exists(path));
    }
};

// Supplies main with the application object that widgets need, then runs the slots. The moc output
// is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(LibraryDialogsTest)
#include "LibraryDialogsTest.moc"
