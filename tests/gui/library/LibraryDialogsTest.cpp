#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <filesystem>

#include "core/library/LibraryList.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/MemoryTransfer.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MainFrame.h"
#include "gui/dialogs/SelectToneDialog.h"
#include "gui/kit/CommandIds.h"
#include "gui/kit/FileDialogMemory.h"
#include "gui/library/LibraryFileDialog.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/library/SaveLibraryDialog.h"
#include "tests/support/DataSets.h"
#include "tests/support/gui/FileDialogDriver.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToneRecordNamed(const char* name) {
    Bytes tone(246, 0);
    for (int i = 0; i < 10; ++i) {
        tone[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
    }
    return tone;
}

void WriteFile(const QString& path, const std::vector<Bytes>& messages) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const Bytes& m : messages) {
        file.write(reinterpret_cast<const char*>(m.data()), static_cast<qint64>(m.size()));
    }
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

// The lines the core reader gives for path, and the data sets it holds.
struct CoreRead {
    QStringList lines;
    LibraryList library;
    FileStatus status = FileStatus::Read;
};
CoreRead ReadWithCore(const QString& path) {
    CoreRead read;
    ScriptedPrompter prompter;
    LibraryState state{0, &prompter};
    StringDisplayList display;
    read.status = ReadLibraryFile(read.library, state, &display, path.toStdString());
    for (const std::string& line : display.lines) {
        read.lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    return read;
}

// Every value the dialog's progress bar shows while it is visible.
void RecordProgress(QWidget* dialog, std::vector<int>& shown) {
    auto* bar = dialog->findChild<QProgressBar*>();
    QObject::connect(bar, &QProgressBar::valueChanged, [&shown, bar](int value) {
        if (bar->isVisible()) {
            shown.push_back(value);
        }
    });
}

ShellRig::Options ProbeOptions() {
    ShellRig::Options options;
    options.probeEditors = true;
    return options;
}

ProbeEditor* Probe(const MainFrame& frame) {
    return dynamic_cast<ProbeEditor*>(frame.Editor());
}

// The first library line of Select Tone: 256 tones and eight part lines.
constexpr int kSelectToneLibraryLine = 264;

const QString kRealData = QStringLiteral(VARNOCK_TESTDATA_DIR);

} // namespace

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

        rig.prompter.Answer(PromptButton::Ok);
        QVERIFY(ClickInFileList(dialog.FileDialog(), text));
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        const Prompt& box = rig.prompter.Prompts()[0];
        QCOMPARE(box.text, std::string("Unknown format"));
        QCOMPARE(box.caption, std::string("Library Not Opened"));
        QCOMPARE(box.icon, PromptIcon::Exclamation);
        QCOMPARE(box.owner, static_cast<void*>(&dialog));
        QCOMPARE(dialog.Contents()->count(), 0);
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
        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, nullptr);
        dialog.show();
        QVERIFY(TabIntoFileList(dialog.FileDialog(), dir.path()));
        QTest::qWait(20);
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{0});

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
        SaveThroughDialog(rig, whole, 1, {"SYSTEM", "TIMBRE TEMP 1"}, "cut short");
        // Header, track header, the comment and the timbre's event, then half
        // of the system's.
        constexpr int kInsideSecondEvent = 14 + 8 + 13 + 28 + 30;
        const QString cut = dir.filePath("cut.mid");
        {
            QFile file(cut);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FileBytes(whole).left(kInsideSecondEvent));
        }
        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, nullptr);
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
        rig.session->state.askBeforeOverwrite = false;
        QTemporaryDir dir;
        const QString syx = dir.filePath("tone.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("LIBTEST   ")),
                        HandDataSet(kPatchTempStart, Bytes(kPatchRecordSize, 2))});
        ProbeEditor* editor = Probe(rig.Frame());
        QVERIFY(editor);
        const int refreshesBefore = editor->refreshes;
        const std::uint8_t oldToneByte = rig.InstrumentByte(0x080000);
        const std::uint8_t oldPatchByte = rig.InstrumentByte(kPatchTempStart + 5);
        QVERIFY(oldToneByte != 'L' && oldPatchByte != 2);

        bool listed = false;
        std::vector<int> shownProgress;
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            listed = ClickInFileList(dialog->FileDialog(), syx);
            RecordProgress(dialog, shownProgress);
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        QVERIFY(listed);
        QCOMPARE(shownProgress, (std::vector<int>{0, 1, 2}));

        QCOMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'L'});
        QCOMPARE(rig.InstrumentByte(kPatchTempStart + 5), std::uint8_t{2});
        QCOMPARE(ToneName(rig.session->memory.toneNames, 2, 0), std::string_view("LIBTEST   "));
        QCOMPARE(rig.session->memory.patchTemp[5], std::uint8_t{2});
        QTRY_COMPARE(editor->refreshes, refreshesBefore + 1);
        QCOMPARE(rig.Frame().statusBar()->currentMessage(),
                 QString("Loaded 2 data sets from tone.syx, verified"));
        QVERIFY(rig.session->state.keyboardEnabled.IsOn());
        QVERIFY(rig.prompter.Prompts().empty());

        // The load is one step, and undoing it puts the instrument back.
        QCOMPARE(rig.session->history.Steps().back().label, std::string("Load tone.syx"));
        QAction* undo = rig.Frame().FindCommand(CommandId::kUndo);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QString("Undo Load tone.syx\tCtrl+Z"));
        undo->trigger();
        QCOMPARE(rig.InstrumentByte(0x080000), oldToneByte);
        QCOMPARE(rig.InstrumentByte(kPatchTempStart + 5), oldPatchByte);
    }

    // The question names what the library replaces; No sends nothing.
    void ALoadAsksWhatItReplaces() {
        QCOMPARE(OpenLibraryDialog::ReplacesText(ReadSystem | ReadToneNames | ReadPatchTemp),
                 QString("Loading this library replaces the instrument's system settings, tone "
                         "memory, patch being played. Go on?"));
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("tone.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("REFUSED   "))});
        const std::uint8_t before = rig.InstrumentByte(0x080000);
        rig.prompter.Answer(PromptButton::No);
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            ClickInFileList(dialog->FileDialog(), syx);
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("Loading this library replaces the instrument's tone memory. Go on?"));
        QCOMPARE(rig.InstrumentByte(0x080000), before);
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString());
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
        rig.prompter.Answer(PromptButton::Yes);
        QVERIFY(rig.StartUp());

        QStringList lines;
        QString directory;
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

    // Cancel, or confirming a file without data sets, sends nothing and
    // leaves the editor alone.
    void CancelOrAnEmptyLibrarySendsNothing() {
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("tone.syx");
        WriteFile(syx, {HandDataSet(0x080000, ToneRecordNamed("CANCELLED "))});
        const QString empty = dir.filePath("empty.syx");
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
            dialog->FileDialog()->setDirectory(dir.path());
            TypeFileName(dialog->FileDialog(), "typed.syx");
            AcceptButton(dialog->FileDialog())->click();
        });
        rig.Frame().Command(CommandId::kOpenLibrary);
        QCOMPARE(rig.InstrumentByte(0x080000), std::uint8_t{'T'});
        QCOMPARE(ToneName(rig.session->memory.toneNames, 2, 0), std::string_view("TYPED     "));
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
        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, nullptr);
        dialog.show();
        dialog.FileDialog()->setDirectory(dir.path());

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
        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, nullptr);
        dialog.show();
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
            OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                     rig.session->memory, nullptr);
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
        QCOMPARE(kept.value("Files/OpenLibraryFilter").toString(), QString("All Files (*)"));
        QCOMPARE(kept.value("MIDI/SysExChannel").toInt(), 16); // the MIDI section stays
        {
            OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                     rig.session->memory, nullptr);
            QCOMPARE(dialog.FileDialog()->directory().absolutePath(),
                     QDir(dir.path()).absolutePath());
            QCOMPARE(dialog.FileDialog()->selectedNameFilter(), QString("All Files (*)"));
            SaveLibraryDialog save(&rig.Frame(), rig.session->state, rig.session->link,
                                   rig.session->save);
            QCOMPARE(save.FileDialog()->directory().absolutePath(),
                     QDir(dir.path()).absolutePath());
            QCOMPARE(save.FileDialog()->selectedNameFilter(), QString("Sys Ex/MIDIEX (*.syx)"));
            QCOMPARE(save.Comment()->placeholderText(), QString("Saved only in .mid files"));
        }
        QVERIFY(dir.remove());
        OpenLibraryDialog gone(&rig.Frame(), rig.session->state, rig.session->link,
                               rig.session->memory, nullptr);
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

        QCOMPARE(ToneLibraryLines(rig, three),
                 (QStringList{"First     ", "Second    ", "Third     "}));
        WhenShown<OpenLibraryDialog>(
            [](OpenLibraryDialog* dialog) { RejectButton(dialog->FileDialog())->click(); });
        rig.Frame().Command(CommandId::kOpenLibrary);
        QCOMPARE(ToneLibraryLines(rig, one), QStringList{"Only      "});
    }

    // The real files list in the dialog as the classifier builds them.
    void RealFilesListAsTheClassifierSays() {
        const std::filesystem::path root = kRealData.toStdString();
        if (!std::filesystem::is_directory(root)) {
            QSKIP("real test data not found under " VARNOCK_TESTDATA_DIR);
        }
        ShellRig rig(ProbeOptions());
        QVERIFY(rig.StartUp());
        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, nullptr);
        dialog.show();
        int files = 0;
        for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
            if (!item.is_regular_file() || item.path().filename() == "SOURCES.md") {
                continue;
            }
            const QString path = QString::fromStdString(item.path().string());
            const CoreRead core = ReadWithCore(path);
            const std::size_t boxes = rig.prompter.Prompts().size();
            if (core.status != FileStatus::Read) {
                rig.prompter.Answer(PromptButton::Ok);
            }
            QVERIFY2(ClickInFileList(dialog.FileDialog(), path), qPrintable(path));
            QCOMPARE(Lines(dialog.Contents()), core.lines);
            QCOMPARE(dialog.Library().size(), core.library.size());
            if (core.status != FileStatus::Read) {
                QCOMPARE(rig.prompter.Prompts().size(), boxes + 1);
                QCOMPARE(rig.prompter.Prompts().back().text,
                         std::string(FileStatusText(core.status)));
            }
            ++files;
        }
        QVERIFY(files > 0);
    }

    // A label with a mnemonic shows it underlined only as the buddy of its
    // control; otherwise the "&" is shown as it stands.
    void FileDialogLabelsAreBuddiesOfTheirControls() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        OpenLibraryDialog open(&rig.Frame(), rig.session->state, rig.session->link,
                               rig.session->memory, nullptr);
        SaveLibraryDialog save(&rig.Frame(), rig.session->state, rig.session->link,
                               rig.session->save);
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
            QVERIFY2(label->buddy() && label->buddy() == c.files->findChild<QWidget*>(c.control),
                     qPrintable(c.text));
        }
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
        QCOMPARE(dialog.SaveData()->count(), 26);
        QCOMPARE(dialog.SaveData()->item(0)->text(), QString("TONE TEMP AREA"));
        QCOMPARE(dialog.SaveData()->item(25)->text(), QString("PATCH MEMORY bank B"));
        QVERIFY(dialog.SaveData()->selectedItems().isEmpty());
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

    void WithoutThePatchAreaTheListStopsAt23Lines() {
        ShellRig::Options options;
        options.patchAreaPresent = false;
        ShellRig rig(options);
        QVERIFY(rig.StartUp());
        QVERIFY(!rig.session->link.patchAreaPresent);
        SaveLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->save);
        QCOMPARE(dialog.SaveData()->count(), 23);
        QCOMPARE(dialog.SaveData()->item(22)->text(), QString("TIMBRE TEMP 8"));
    }

    // The chosen areas come back from the file, and the choices are offered
    // again at the next save.
    void SavingChosenAreasWritesAFileThatReadsBack() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QTemporaryDir dir;
        const QString syx = dir.filePath("system.syx");
        std::vector<int> progress;
        SaveThroughDialog(rig, syx, 0, {"SYSTEM", "TIMBRE TEMP 3"}, "kept", &progress);
        QVERIFY(rig.prompter.Prompts().empty());
        QCOMPARE(progress, (std::vector<int>{0, 1, 2}));
        QCOMPARE(rig.Frame().statusBar()->currentMessage(), QString("Saved library to system.syx"));
        const QByteArray bytes = FileBytes(syx);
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
        rig.session->link.patchAreaPresent = true; // so the list offers the patch lines
        QTemporaryDir dir;
        const QString syx = dir.filePath("partial.syx");
        rig.prompter.Answer({PromptButton::Cancel, PromptButton::Ok});
        SaveThroughDialog(rig, syx, 0, {"SYSTEM", "PATCH TEMP AREA"}, "");
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{2});
        QCOMPARE(rig.prompter.Prompts()[0].caption, std::string("Sysex Request Timeout"));
        const Prompt& last = rig.prompter.Prompts()[1];
        QCOMPARE(last.text, std::string("Library saved without 1 of 2 blocks (no answer)"));
        QCOMPARE(last.caption, std::string("Varnock"));
        QCOMPARE(FileBytes(syx).size(), 60);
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
        SaveThroughDialog(rig, syx, 0, {"SYSTEM", "PATCH TEMP AREA"}, "");
        QVERIFY(FileBytes(mid).startsWith("MThd"));

        OpenLibraryDialog dialog(&rig.Frame(), rig.session->state, rig.session->link,
                                 rig.session->memory, nullptr);
        dialog.show();
        QVERIFY(ClickInFileList(dialog.FileDialog(), mid));
        QVERIFY(rig.prompter.Prompts().empty());
        const QStringList lines = Lines(dialog.Contents());
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first(), QString("\"my comment\""));
        QVERIFY(lines.last().startsWith('"') && lines.last().endsWith('"'));
        QCOMPARE(lines.mid(1, 2), ReadWithCore(syx).lines);
        const CoreRead fromSyx = ReadWithCore(syx);
        QCOMPARE(dialog.Library().size(), fromSyx.library.size());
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
            WhenShown<QFileDialog>([&](QFileDialog* files) { TypeAndConfirm(files, path); });
            dialog->findChild<QPushButton*>("4")->click();
            shown = Lines(dialog->findChild<QListWidget*>("101")).mid(kSelectToneLibraryLine);
            dialog->reject();
        });
        rig.Frame().Command(CommandId::kSelectTone);
        return shown;
    }

    // Runs the Save Library command through the frame: type, areas, comment, "&Save".
    void SaveThroughDialog(ShellRig& rig, const QString& path, int type, const QStringList& areas,
                           const QString& comment, std::vector<int>* progress = nullptr) {
        bool acted = false;
        WhenShown<SaveLibraryDialog>([&](SaveLibraryDialog* dialog) {
            LibraryFileDialog* files = dialog->FileDialog();
            files->setDirectory(QFileInfo(path).absolutePath());
            ChooseFileType(files, type);
            TypeFileName(files, QFileInfo(path).fileName());
            for (const QString& area : areas) {
                for (QListWidgetItem* item :
                     dialog->SaveData()->findItems(area, Qt::MatchExactly)) {
                    item->setSelected(true);
                }
            }
            dialog->Comment()->setText(comment);
            if (progress) {
                RecordProgress(dialog, *progress);
            }
            acted = true;
            AcceptButton(files)->click();
        });
        rig.Frame().Command(CommandId::kSaveLibrary);
        QVERIFY(acted);
        QVERIFY(QFile::exists(path));
    }
};

QTEST_MAIN(LibraryDialogsTest)
#include "LibraryDialogsTest.moc"
