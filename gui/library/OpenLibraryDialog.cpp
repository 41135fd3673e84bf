#include "gui/library/OpenLibraryDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "core/library/ReadLibraryFile.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/Prompter.h"
#include "gui/app/Session.h"
#include "gui/kit/DialogUnits.h"
#include "gui/kit/EditorWindow.h"
#include "gui/library/LibraryFileDialog.h"

namespace varnock {

namespace {

const QStringList kFileTypes{"Sys Ex/MIDIEX (*.syx)", "MIDI File (*.mid)", "All Files (*.*)"};

} // namespace

OpenLibraryDialog::OpenLibraryDialog(QWidget* parent, Session& session, QObject* editor)
    : HelpDialog(parent, session.state, kHelpNumber), session_(session), editor_(editor),
      savedKeyboardEnabled_(session.state.keyboardEnabled), files_(new LibraryFileDialog(this)),
      contentsLabel_(new QLabel(kContentsText, this)), contents_(new QListWidget(this)),
      progress_(new QProgressBar(this)) {
    setWindowTitle(kCaption);
    session.library.currentLibrary = &library_;
    session.library.loadedKinds = 0;
    session.library.prompter = &session.link.prompter;
    session.state.keyboardEnabled = false;

    files_->setFileMode(QFileDialog::ExistingFile);
    files_->setNameFilters(kFileTypes);
    files_->setLabelText(QFileDialog::FileName, kFileNameText);
    files_->setLabelText(QFileDialog::FileType, kFileTypeText);
    files_->setLabelText(QFileDialog::LookIn, kDirectoriesText);
    files_->setLabelText(QFileDialog::Accept, kOkText);
    files_->setLabelText(QFileDialog::Reject, kCancelText);
    connect(files_, &QFileDialog::currentChanged, this, &OpenLibraryDialog::ShowFile);
    connect(files_, &QFileDialog::accepted, this, &OpenLibraryDialog::Confirm);
    connect(files_, &QFileDialog::rejected, this, &QDialog::reject);

    contents_->setObjectName(QString::number(kContentsId));
    contents_->setSortingEnabled(false);
    progress_->setTextVisible(false);
    progress_->hide();
    LayOut();
}

OpenLibraryDialog::~OpenLibraryDialog() {
    library_.Clear();
    session_.library.currentLibrary = nullptr;
    session_.state.keyboardEnabled = savedKeyboardEnabled_;
}

void OpenLibraryDialog::OpenLibrary(QWidget* parent, Session& session, QObject* editor) {
    OpenLibraryDialog dialog(parent, session, editor);
    dialog.exec();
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

void OpenLibraryDialog::ShowFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return;
    }
    shownPath_ = path;
    contents_->setUpdatesEnabled(false);
    contents_->clear();
    const FileStatus status = [&] {
        BusyCursorScope cursor(session_.link.busyCursor, CursorShape::Wait);
        library_.Clear();
        return ReadLibraryFile(session_.library, this, path.toStdString());
    }();
    if (status != FileStatus::Read) {
        session_.link.prompter.Show({FileStatusText(status), kLibraryNotOpenedCaption,
                                     PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok,
                                     this});
    }
    contents_->setUpdatesEnabled(true);
}

// A name typed and confirmed without selecting it in the list is read here,
// so what goes out is always the confirmed file.
void OpenLibraryDialog::Confirm() {
    const QString path = files_->ChosenPath();
    if (!path.isEmpty() && path != shownPath_) {
        ShowFile(path);
    }
    progress_->setMaximum(static_cast<int>(library_.size()));
    progress_->setVisible(!library_.empty());
    LoadLibrary(session_.link, library_, session_.library.loadedKinds, &session_.memory, this,
                this);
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
