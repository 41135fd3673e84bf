#include "gui/library/OpenLibraryDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "core/library/ReadLibraryFile.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "gui/kit/DialogUnits.h"
#include "gui/kit/EditorWindow.h"
#include "gui/kit/FileTypes.h"
#include "gui/kit/ProgramState.h"
#include "gui/library/LibraryFileDialog.h"

namespace varnock {

namespace {

const QStringList kFileTypes{"Sys Ex/MIDIEX (*.syx)", "MIDI File (*.mid)", kAllFilesType};

} // namespace

OpenLibraryDialog::OpenLibraryDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                     SynthMemory& memory, QObject* editor)
    : HelpDialog(parent, state, kHelpNumber), link_(link), memory_(memory),
      editor_(editor), readState_{0, &link.prompter}, keyboardSuspension_(state.keyboardEnabled),
      files_(new LibraryFileDialog(this)), contentsLabel_(new QLabel(kContentsText, this)),
      contents_(new QListWidget(this)), progress_(new QProgressBar(this)) {
    setWindowTitle(kCaption);

    files_->setFileMode(QFileDialog::ExistingFile);
    files_->setNameFilters(kFileTypes);
    files_->setLabelText(QFileDialog::FileName, kFileNameText);
    files_->setLabelText(QFileDialog::FileType, kFileTypeText);
    files_->setLabelText(QFileDialog::LookIn, kDirectoriesText);
    files_->setLabelText(QFileDialog::Accept, kOkText);
    files_->setLabelText(QFileDialog::Reject, kCancelText);
    files_->fileSelected = [this](const QString& path) { ShowFile(path); };
    files_->beforeAccept = [this] { return ReadTypedFile(); };
    connect(files_, &QFileDialog::accepted, this, &OpenLibraryDialog::Confirm);
    connect(files_, &QFileDialog::rejected, this, &QDialog::reject);

    contents_->setObjectName(QString::number(kContentsId));
    contents_->setSortingEnabled(false);
    progress_->setTextVisible(false);
    progress_->hide();
    LayOut();
}

OpenLibraryDialog::~OpenLibraryDialog() = default;

QString OpenLibraryDialog::OpenLibrary(QWidget* parent, ProgramState& state, MidiLink& link,
                                       SynthMemory& memory, QObject* editor, const QString& path) {
    OpenLibraryDialog dialog(parent, state, link, memory, editor);
    if (!path.isEmpty()) {
        dialog.StartOn(path);
    }
    dialog.exec();
    return dialog.shownPath_.isEmpty() ? QString() : QFileInfo(dialog.shownPath_).fileName();
}

void OpenLibraryDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(files_, 0, 0, 300, 190);
    du.Place(contentsLabel_, 306, 6, 140, 9);
    du.Place(contents_, 306, 16, 140, 140);
    du.Place(progress_, 306, 160, 140, 8);
    du.Place(MakeHelpButton(), 306, 172, 50, 14);
    setFixedSize(du.Size(452, 192));
    files_->setFocus();
}

void OpenLibraryDialog::StartOn(const QString& path) {
    const QFileInfo file(path);
    files_->setDirectory(file.absolutePath());
    files_->selectFile(file.fileName());
    ShowFile(file.absoluteFilePath());
}

bool OpenLibraryDialog::ShowFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return true;
    }
    shownPath_ = path;
    contents_->setUpdatesEnabled(false);
    contents_->clear();
    const FileStatus status = [&] {
        BusyCursorScope cursor(link_.busyCursor, CursorShape::Wait);
        library_.Clear();
        return ReadLibraryFile(library_, readState_, this, path.toStdString());
    }();
    if (status != FileStatus::Read) {
        link_.prompter.Show({FileStatusText(status), kLibraryNotOpenedCaption,
                             PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok, this});
    }
    contents_->setUpdatesEnabled(true);
    return status == FileStatus::Read;
}

// A name typed and confirmed without selecting it in the list is read here,
// so what goes out is always the confirmed file.
bool OpenLibraryDialog::ReadTypedFile() {
    const QString path = files_->ChosenPath();
    return path.isEmpty() || path == shownPath_ || ShowFile(path);
}

void OpenLibraryDialog::Confirm() {
    progress_->setMaximum(static_cast<int>(library_.size()));
    progress_->setVisible(!library_.empty());
    LoadLibrary(link_, library_, readState_.loadedKinds, &memory_, this, this);
    accept();
}

void OpenLibraryDialog::AddLine(std::string_view line) {
    contents_->addItem(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

// Called between data sets: the pauses between them handle no events, so the
// dialog is painted here.
void OpenLibraryDialog::Progress(int done, int total) {
    progress_->setMaximum(total);
    progress_->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OpenLibraryDialog::RefreshEditor() {
    if (editor_) {
        PostEditorRefresh(editor_);
    }
}

} // namespace varnock
