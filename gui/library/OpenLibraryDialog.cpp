/*
 * Lets the user pick a library file, lists its contents at once and loads it into the instrument
 * on confirmation. Selecting or typing a name reads the file into library_, and shownPath_
 * remembers which path that was. On accept, the confirmed path is read if it is not the one shown,
 * and the user is asked about the areas it replaces. Confirm then sends library_ and closes the
 * dialog.
 */
#include "gui/library/OpenLibraryDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "core/history/BackedUpLoad.h"
#include "core/history/ReadBack.h"
#include "core/library/LibraryLoad.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "gui/library/LibraryFileDialog.h"
#include "gui/state/EditorWindow.h"
#include "gui/state/OverwriteQuestion.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/FileTypes.h"
#include "gui/widgets/ProgressBox.h"
#include "gui/widgets/RecordList.h"

namespace varnock {

namespace {

const QStringList kFileTypes =
    QStringList{LibraryFilesType()} + FormatTypes() + QStringList{kAllFilesType};

// An area may combine several flags; one of them in the loaded kinds is enough to name it.
struct AreaName {
    unsigned flags;
    const char* name;
};

// In the order the instrument's memory map has them.
constexpr AreaName kAreaNames[] = {
    {ReadSystem, "system settings"},
    {ReadToneNames, "tone memory"},
    {ReadTimbreMemory, "timbre memory"},
    {ReadPatchMemory, "patch memory"},
    {ReadTimbreTemp, "part timbres"},
    {ReadPatchTemp, "patch being played"},
    {ReadAllToneTemps | ReadTwoToneTemps, "tones being edited"},
};

} // namespace

OpenLibraryDialog::OpenLibraryDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                     SynthMemory& memory, QObject* editor)
    : HelpDialog(parent, state, kHelpNumber), link_(link), memory_(memory),
      editor_(editor), readState_{0, &link.prompter}, keyboardSuspension_(state.keyboardEnabled),
      files_(new LibraryFileDialog(this)), contentsLabel_(new QLabel(kContentsText, this)),
      contents_(new RecordList(this, kDataSetHeading, kRecordHeading)),
      folders_(state.settingsPath, QStringLiteral("OpenLibrary")) {
    setWindowTitle(kCaption);

    files_->setFileMode(QFileDialog::ExistingFile);
    files_->setNameFilters(kFileTypes);
    folders_.Restore(*files_);
    files_->setLabelText(QFileDialog::FileName, kFileNameText);
    files_->setLabelText(QFileDialog::FileType, kFileTypeText);
    files_->setLabelText(QFileDialog::LookIn, kDirectoriesText);
    files_->setLabelText(QFileDialog::Accept, kOkText);
    files_->setLabelText(QFileDialog::Reject, kCancelText);
    // The callbacks are empty until here, so nothing Restore does to the file dialog starts a
    // read.
    files_->fileSelected = [this](const QString& path) { ShowFile(path); };
    files_->nameTyped = [this](const QString& path) { ShowTypedFile(path); };
    // The read comes first so that the question is about the confirmed file's contents. False from
    // either step keeps the dialog open.
    files_->beforeAccept = [this] { return ReadTypedFile() && MayReplace(); };
    connect(files_, &QFileDialog::accepted, this, &OpenLibraryDialog::Confirm);
    connect(files_, &QFileDialog::rejected, this, &QDialog::reject);

    contents_->setObjectName(QString::number(kContentsId));
    contents_->setAccessibleName(QString::fromLatin1(kContentsText).remove(':'));
    LayOut();
}

OpenLibraryDialog::~OpenLibraryDialog() = default;

void OpenLibraryDialog::OpenLibrary(QWidget* parent, ProgramState& state, MidiLink& link,
                                    SynthMemory& memory, QObject* editor, const QString& path) {
    OpenLibraryDialog dialog(parent, state, link, memory, editor);
    if (!path.isEmpty()) {
        dialog.StartOn(path);
    }
    dialog.exec();
}

void OpenLibraryDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(files_, 0, 0, 270, 190);
    du.Place(contentsLabel_, 276, 6, 164, 9);
    du.Place(contents_, 276, 16, 164, 140);
    du.Place(MakeHelpButton(), 276, 172, 50, 14);
    setFixedSize(du.Size(446, 192));
    files_->setFocus();
}

// The folder is set first, since the file is then selected by its bare name. ShowFile stores the
// absolute path, so confirming that same path does not read it again.
void OpenLibraryDialog::StartOn(const QString& path) {
    const QFileInfo file(path);
    files_->setDirectory(file.absolutePath());
    files_->selectFile(file.fileName());
    ShowFile(file.absoluteFilePath());
}

// Replaces both the list and library_ with the file's contents; the reader gets this dialog to
// hand the lines to. Painting is off meanwhile, so the list is drawn once and not for each row.
FileStatus OpenLibraryDialog::ListFile(const QString& path) {
    contents_->setUpdatesEnabled(false);
    contents_->clear();
    // The lambda limits the busy cursor to the read: it is gone before a caller opens a message
    // box.
    const FileStatus status = [&] {
        BusyCursorScope cursor(link_.busyCursor, CursorShape::Wait);
        // Without this, records of the file shown before could go out with the new ones.
        library_.Clear();
        return ReadLibraryFile(library_, readState_, this, path.toStdString());
    }();
    contents_->setUpdatesEnabled(true);
    return status;
}

bool OpenLibraryDialog::ShowFile(const QString& path) {
    // A folder or a missing file is no failure here: the list, library_ and shownPath_ stay as
    // they are.
    if (!QFileInfo(path).isFile()) {
        return true;
    }
    // Set whether or not the read succeeds, so ReadTypedFile and ShowTypedFile both skip this path
    // afterwards.
    shownPath_ = path;
    const FileStatus status = ListFile(path);
    if (status != FileStatus::Read) {
        // Several handed-over files may queue their boxes: each names its file.
        const std::string file = QDir::toNativeSeparators(path).toStdString();
        Prompt box{FileStatusText(status), kLibraryNotOpenedCaption, PromptIcon::Exclamation,
                   PromptButtons::Ok,      PromptButton::Ok,         this};
        box.detail = file;
        link_.prompter.Show(box);
        State().ConfirmDone(std::string(FileStatusText(status)) + ": " + file);
    }
    return status == FileStatus::Read;
}

// A box at every key would stand in the user's way: a file that is no
// library shows nothing until it is confirmed, and is read again then.
void OpenLibraryDialog::ShowTypedFile(const QString& path) {
    if (path == shownPath_ || !QFileInfo(path).isFile()) {
        return;
    }
    if (ListFile(path) == FileStatus::Read) {
        shownPath_ = path;
        return;
    }
    // With the path forgotten, confirming the same name goes through ShowFile, which reads it
    // again and reports the failure. The list and library_ are emptied too, so nothing from a
    // broken read stays behind.
    shownPath_.clear();
    contents_->clear();
    library_.Clear();
}

// A name typed and confirmed without selecting it in the list is read here,
// so what goes out is always the confirmed file.
bool OpenLibraryDialog::ReadTypedFile() {
    const QString path = files_->ChosenPath();
    // False only when a read was needed and failed. An empty path and the path already shown both
    // pass without a read.
    return path.isEmpty() || path == shownPath_ || ShowFile(path);
}

// Asked while the file dialog is still open: No leaves it on the chosen file.
bool OpenLibraryDialog::MayReplace() {
    // An empty library replaces nothing, so no question is asked.
    return library_.empty() ||
           AskBeforeOverwrite(State(), link_.prompter,
                              ReplacesText(LibraryKinds(library_)).toStdString(), this);
}

// Builds the question's text from the kinds in the library: the flags ReadSystem and
// ReadPatchMemory together give "system settings, patch memory", in table order and not in file
// order.
QString OpenLibraryDialog::ReplacesText(std::uint16_t loadedKinds) {
    QStringList names;
    for (const AreaName& area : kAreaNames) {
        if (loadedKinds & area.flags) {
            names << QString::fromLatin1(area.name);
        }
    }
    return QString::asprintf(kReplacesFormat,
                             names.join(QStringLiteral(", ")).toLatin1().constData());
}

// Runs once the file dialog has accepted, after beforeAccept has let the file through.
void OpenLibraryDialog::Confirm() {
    folders_.Keep(*files_);
    const bool sent = !library_.empty();
    const StoreGuards& guards = State().storeGuards;
    ProgressBox progress(this);
    const QString file = QFileInfo(shownPath_).fileName();
    // The same progress box serves the transfer and the reading back.
    const int loaded = LoadWithBackup(
        link_, memory_, guards, {library_, file.toStdString()},
        {.refresher = this, .progress = &progress, .reread = &progress, .owner = this});
    // An empty library can get this far, and then no message claims that something was loaded. The
    // suffix below depends on the guard, because this result can also come back with verifying
    // turned off.
    if (loaded == kLoadVerified && sent) {
        QString done = QString::asprintf(kLoadedFormat, static_cast<int>(library_.size()),
                                         file.toUtf8().constData());
        if (guards.verify) {
            done += QString::fromLatin1(kVerifiedSuffix);
        }
        State().ConfirmDone(done.toStdString());
    }
    // Closes the dialog whatever the load returned.
    accept();
}

// A line without a record, such as one that belongs to no data set, leaves the second column
// empty.
void OpenLibraryDialog::AddLine(std::string_view line) {
    contents_->AddRow(line, {});
}

void OpenLibraryDialog::AddDataSet(std::string_view line, std::string_view record) {
    contents_->AddRow(line, record);
}

void OpenLibraryDialog::RefreshEditor() {
    // The dialog also works without an editor window; then there is nothing to refresh.
    if (editor_) {
        PostEditorRefresh(editor_);
    }
}

} // namespace varnock
