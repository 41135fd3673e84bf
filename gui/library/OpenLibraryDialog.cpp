#include "gui/library/OpenLibraryDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "gui/app/Session.h"
#include "gui/kit/DialogUnits.h"
#include "gui/kit/EditorWindow.h"
#include "gui/library/LibraryFileDialog.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/Prompter.h"

namespace varnock {

namespace {

const QStringList kFileTypes{"Sys Ex/MIDIEX (*.syx)", "MIDI File (*.mid)", "All Files (*.*)"};

} // namespace

OpenLibraryDialog::OpenLibraryDialog(QWidget* parent, Session& session, QObject* editor)
    : HelpDialog(parent, session.state, kHelpNumber), session(session), editor(editor),
      savedKeyboardEnabled(session.state.keyboardEnabled), files(new LibraryFileDialog(this)),
      contentsLabel(new QLabel(kContentsText, this)), contents(new QListWidget(this)),
      progress(new QProgressBar(this)) {
    setWindowTitle(kCaption);
    session.library.currentLibrary = &library;
    session.library.loadedKinds = 0;
    session.library.prompter = session.link.prompter;
    session.state.keyboardEnabled = false;

    files->setFileMode(QFileDialog::ExistingFile);
    files->setNameFilters(kFileTypes);
    files->setLabelText(QFileDialog::FileName, kFileNameText);
    files->setLabelText(QFileDialog::FileType, kFileTypeText);
    files->setLabelText(QFileDialog::LookIn, kDirectoriesText);
    files->setLabelText(QFileDialog::Accept, kOkText);
    files->setLabelText(QFileDialog::Reject, kCancelText);
    connect(files, &QFileDialog::currentChanged, this, &OpenLibraryDialog::ShowFile);
    connect(files, &QFileDialog::accepted, this, &OpenLibraryDialog::Confirm);
    connect(files, &QFileDialog::rejected, this, &QDialog::reject);

    contents->setObjectName(QString::number(kContentsId));
    contents->setSortingEnabled(false);
    progress->setTextVisible(false);
    progress->hide();
    LayOut();
}

OpenLibraryDialog::~OpenLibraryDialog() {
    library.Clear();
    session.library.currentLibrary = nullptr;
    session.state.keyboardEnabled = savedKeyboardEnabled;
}

void OpenLibraryDialog::OpenLibrary(QWidget* parent, Session& session, QObject* editor) {
    OpenLibraryDialog dialog(parent, session, editor);
    dialog.exec();
}

void OpenLibraryDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(files, 0, 0, 300, 190);
    du.Place(contentsLabel, 306, 6, 140, 9);
    du.Place(contents, 306, 16, 140, 140);
    du.Place(progress, 306, 160, 140, 8);
    du.Place(MakeHelpButton(), 306, 172, 50, 14);
    setFixedSize(du.Size(452, 192));
    files->setFocus();
}

void OpenLibraryDialog::ShowFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    shownPath = path;
    contents->setUpdatesEnabled(false);
    contents->clear();
    const FileStatus status = [&] {
        BusyCursorScope cursor(session.link.busyCursor, CursorShape::Wait);
        library.Clear();
        return ReadLibraryFile(session.library, this, path.toStdString());
    }();
    if (status != FileStatus::Read && session.link.prompter)
        session.link.prompter->Show({FileStatusText(status), kLibraryNotOpenedCaption,
                                     PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok,
                                     this});
    contents->setUpdatesEnabled(true);
}

// A name typed and confirmed without selecting it in the list is read here,
// so what goes out is always the confirmed file.
void OpenLibraryDialog::Confirm() {
    const QString path = files->ChosenPath();
    if (!path.isEmpty() && path != shownPath)
        ShowFile(path);
    progress->setMaximum(static_cast<int>(library.size()));
    progress->setVisible(!library.empty());
    LoadLibrary(session.link, library, session.library.loadedKinds, &session.memory, this, this);
    accept();
}

void OpenLibraryDialog::AddLine(std::string_view line) {
    contents->addItem(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

// Called between data sets: the pauses between them handle no events, so the
// dialog is painted here.
void OpenLibraryDialog::Progress(int done, int total) {
    progress->setMaximum(total);
    progress->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OpenLibraryDialog::RefreshEditor() {
    if (editor)
        PostEditorRefresh(editor);
}

} // namespace varnock
