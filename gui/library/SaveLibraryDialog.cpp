#include "gui/library/SaveLibraryDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "gui/app/Session.h"
#include "gui/kit/DialogUnits.h"
#include "gui/library/LibraryFileDialog.h"
#include "core/library/LibrarySave.h"
#include "core/library/SaveData.h"

namespace varnock {

namespace {

const QStringList kFileTypes{"Sys Ex/MIDIEX (*.syx)", "MIDI File (*.mid)"};
// Offered as the file name for each type until the user types one.
const QStringList kDefaultNames{"untitled.syx", "untitled.mid"};

} // namespace

SaveLibraryDialog::SaveLibraryDialog(QWidget* parent, Session& session)
    : HelpDialog(parent, session.state, kHelpNumber), session(session),
      savedKeyboardEnabled(session.state.keyboardEnabled), files(new LibraryFileDialog(this)),
      saveDataLabel(new QLabel(kSaveDataText, this)), saveData(new QListWidget(this)),
      commentLabel(new QLabel(kCommentText, this)), comment(new QLineEdit(this)),
      progress(new QProgressBar(this)) {
    setWindowTitle(kCaption);
    session.state.keyboardEnabled = false;

    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setFileMode(QFileDialog::AnyFile);
    files->setOption(QFileDialog::ReadOnly, false);
    files->setNameFilters(kFileTypes);
    const int type = static_cast<int>(session.save.saveFileType);
    files->selectNameFilter(kFileTypes.value(type));
    files->selectFile(kDefaultNames.value(type));
    connect(files, &QFileDialog::filterSelected, this, &SaveLibraryDialog::OfferDefaultName);
    files->setLabelText(QFileDialog::FileName, kFileNameText);
    files->setLabelText(QFileDialog::FileType, kFileTypeText);
    files->setLabelText(QFileDialog::LookIn, kDirectoriesText);
    files->setLabelText(QFileDialog::Accept, kSaveText);
    files->setLabelText(QFileDialog::Reject, kCancelText);
    files->beforeAccept = [this] { return TakeChoices(); };
    connect(files, &QFileDialog::accepted, this, &SaveLibraryDialog::Save);
    connect(files, &QFileDialog::rejected, this, &QDialog::reject);

    saveData->setObjectName(QString::number(kSaveDataId));
    saveData->setSelectionMode(QAbstractItemView::MultiSelection);
    const int lines = session.link.patchAreaPresent ? static_cast<int>(kSaveDataItems.size())
                                                    : kSaveDataItemsWithoutPatches;
    for (int i = 0; i < lines; ++i) {
        const std::string_view item = kSaveDataItems[static_cast<std::size_t>(i)];
        saveData->addItem(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
    }
    comment->setObjectName(QString::number(kCommentId));
    comment->setMaxLength(kMaxSaveComment);
    comment->setText(QString::fromLatin1(session.save.saveComment.c_str()));
    progress->setTextVisible(false);
    progress->hide();
    LayOut();
}

SaveLibraryDialog::~SaveLibraryDialog() {
    session.state.keyboardEnabled = savedKeyboardEnabled;
}

void SaveLibraryDialog::SaveLibrary(QWidget* parent, Session& session) {
    SaveLibraryDialog dialog(parent, session);
    dialog.exec();
}

void SaveLibraryDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(files, 0, 0, 300, 190);
    du.Place(saveDataLabel, 306, 6, 110, 9);
    du.Place(saveData, 306, 16, 110, 140);
    du.Place(progress, 306, 160, 110, 8);
    du.Place(MakeHelpButton(), 306, 172, 50, 14);
    du.Place(commentLabel, 6, 196, 40, 9);
    du.Place(comment, 48, 194, 252, 12);
    setFixedSize(du.Size(422, 212));
    files->setFocus();
}

void SaveLibraryDialog::OfferDefaultName(const QString& filter) {
    const QString typed = QFileInfo(files->ChosenPath()).fileName();
    if (typed.isEmpty() || kDefaultNames.contains(typed))
        files->selectFile(kDefaultNames.value(kFileTypes.indexOf(filter)));
}

std::uint32_t SaveLibraryDialog::MarkedLines() const {
    std::uint32_t marked = 0;
    for (int i = 0; i < saveData->count(); ++i)
        if (saveData->item(i)->isSelected())
            marked |= 1u << i;
    return marked;
}

bool SaveLibraryDialog::TakeChoices() {
    SaveChoices& save = session.save;
    save.saveComment = comment->text().left(kMaxSaveComment).toLatin1().toStdString();
    save.saveFileType = files->selectedNameFilter() == kFileTypes.value(1)
                            ? LibraryFileType::Midi
                            : LibraryFileType::Exclusive;
    save.saveSelection = MarkedLines();
    if (session.link.prompter == nullptr)
        return save.saveSelection != 0;
    return CheckSaveSelection(*session.link.prompter, save.saveSelection, this);
}

void SaveLibraryDialog::Save() {
    const SaveChoices& save = session.save;
    progress->show();
    SaveLibraryFile(session.link, files->ChosenPath().toStdString(), save.saveFileType,
                    save.saveComment, save.saveSelection, this);
    accept();
}

// Called between requests, which handle no events while they wait.
void SaveLibraryDialog::Progress(int done, int total) {
    progress->setMaximum(total);
    progress->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace varnock
