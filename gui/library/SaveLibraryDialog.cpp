/*
 * Builds the save dialog around an embedded file dialog, lets the user mark areas and type a
 * comment, and writes the library file on confirmation. Row i of the area list is bit i of the
 * selection mask throughout, from the stored choices to the rows and back. The save button runs
 * TakeChoices and then ConfirmTarget; when both agree, the file dialog's accepted signal starts
 * Save, which takes the type, comment and areas from the shared SaveChoices rather than from the
 * controls. A row's check mark and its selection are tied to each other, and the selection is what
 * gets read.
 */
#include "gui/library/SaveLibraryDialog.h"

#include <algorithm>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidgetItem>

#include "core/library/AtomicFileSink.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibrarySave.h"
#include "core/library/RecordText.h"
#include "core/library/SaveChoices.h"
#include "core/library/SaveData.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/synth/SynthMemory.h"
#include "gui/library/LibraryFileDialog.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/FileTypes.h"
#include "gui/widgets/ProgressBox.h"
#include "gui/widgets/RecordList.h"

namespace varnock {

namespace {

// The image's copy of the one record a Save Data line stands for, or null.
const std::uint8_t* ImageRecord(const SynthMemory& memory, int item) {
    // The range is half-open and its first line maps to index 0, so line kSaveToneTemp1 + 2 yields
    // toneTemps[2].
    if (item >= kSaveToneTemp1 && item < kSaveToneTemp1 + kToneTempCount) {
        return memory.toneTemps[static_cast<std::size_t>(item - kSaveToneTemp1)].data();
    }
    if (item >= kSaveTimbreTemp1 && item < kSaveTimbreTemp1 + kPartCount) {
        return memory.partTimbres[static_cast<std::size_t>(item - kSaveTimbreTemp1)].bytes.data();
    }
    return item == kSavePatchTemp ? memory.patchTemp.data() : nullptr;
}

// The slots a line saves, and the name when it saves one record.
std::string SaveDataRecords(int item, const SynthMemory* memory) {
    const std::vector<SaveBlock> blocks = SaveBlocks(1u << item);
    if (blocks.empty()) {
        return {};
    }
    // The span runs from the first block's start to the last block's end, so it relies on
    // ascending addresses and counts a gap between blocks too. Blocks of 20 bytes at linear
    // addresses 100 and 120 give 120 + 20 - 100 = 40.
    const std::uint32_t span = LinearAddress(blocks.back().address) +
                               static_cast<std::uint32_t>(blocks.back().size) -
                               LinearAddress(blocks.front().address);
    return RecordText(blocks.front().address, span, memory ? ImageRecord(*memory, item) : nullptr,
                      memory ? &memory->toneNames : nullptr);
}

} // namespace

SaveLibraryDialog::SaveLibraryDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                     SaveChoices& save, const SynthMemory* memory)
    : HelpDialog(parent, state, kHelpNumber), link_(link), save_(save),
      keyboardSuspension_(state.keyboardEnabled), files_(new LibraryFileDialog(this)),
      saveDataLabel_(new QLabel(kSaveDataText, this)),
      saveData_(new RecordList(this, kAreaHeading, kRecordsHeading)),
      commentLabel_(new QLabel(kCommentText, this)), comment_(new QLineEdit(this)),
      folders_(state.settingsPath, QString()) {
    setWindowTitle(kCaption);

    files_->setAcceptMode(QFileDialog::AcceptSave);
    files_->setFileMode(QFileDialog::AnyFile);
    files_->setOption(QFileDialog::ReadOnly, false);
    // The file dialog's own question would come up outside the program's
    // boxes and would not tell a read-only file from any other.
    files_->setOption(QFileDialog::DontConfirmOverwrite);
    files_->setNameFilters(FormatTypes());
    folders_.Restore(*files_);
    files_->selectNameFilter(FormatType(save.saveFileType));
    files_->selectFile(UntitledName(save.saveFileType));
    connect(files_, &QFileDialog::filterSelected, this, &SaveLibraryDialog::OfferDefaultName);
    files_->setLabelText(QFileDialog::FileName, kFileNameText);
    files_->setLabelText(QFileDialog::FileType, kFileTypeText);
    files_->setLabelText(QFileDialog::LookIn, kDirectoriesText);
    files_->setLabelText(QFileDialog::Accept, kSaveText);
    files_->setLabelText(QFileDialog::Reject, kCancelText);
    // The order matters: the choices are stored and the selection checked before any question
    // about replacing a file, and a refusal by the first skips the second.
    files_->beforeAccept = [this] { return TakeChoices() && ConfirmTarget(); };
    connect(files_, &QFileDialog::accepted, this, &SaveLibraryDialog::Save);
    connect(files_, &QFileDialog::rejected, this, &QDialog::reject);

    saveData_->setObjectName(QString::number(kSaveDataId));
    saveData_->setAccessibleName(QString::fromLatin1(kSaveDataText).remove(':'));
    saveData_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Without the patch area the list is cut short at its end, so the remaining rows keep their
    // bit numbers. The rows must exist before ShowChoices marks them.
    ListSaveData(link.patchAreaPresent ? static_cast<int>(kSaveDataItems.size())
                                       : kSaveDataItemsWithoutPatches,
                 memory);
    ShowChoices(save.saveSelection);
    comment_->setObjectName(QString::number(kCommentId));
    comment_->setAccessibleName(QString::fromLatin1(kCommentText).remove(':'));
    comment_->setMaxLength(kMaxSaveComment);
    comment_->setText(QString::fromLatin1(save.saveComment.c_str()));
    comment_->setPlaceholderText(kCommentNoteText);
    comment_->setToolTip(kCommentNoteText);
    commentLabel_->setToolTip(kCommentNoteText);
    LayOut();
}

SaveLibraryDialog::~SaveLibraryDialog() = default;

void SaveLibraryDialog::SaveLibrary(QWidget* parent, ProgramState& state, MidiLink& link,
                                    SaveChoices& save, const SynthMemory* memory) {
    // Save runs inside exec, from the file dialog's signal, so the attempt is over when this
    // returns.
    SaveLibraryDialog dialog(parent, state, link, save, memory);
    dialog.exec();
}

void SaveLibraryDialog::ListSaveData(int lines, const SynthMemory* memory) {
    for (int i = 0; i < lines; ++i) {
        saveData_->AddRow(kSaveDataItems[static_cast<std::size_t>(i)], SaveDataRecords(i, memory));
    }
}

void SaveLibraryDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(files_, 0, 0, 270, 190);
    du.Place(saveDataLabel_, 276, 6, 164, 9);
    du.Place(saveData_, 276, 16, 164, 140);
    du.Place(MakeHelpButton(), 276, 172, 50, 14);
    du.Place(commentLabel_, 6, 196, 40, 9);
    du.Place(comment_, 48, 194, 222, 12);
    // The right column ends at 276 + 164 = 440 and the comment row at 194 + 12 = 206; a margin of
    // 6 units makes 446 by 212.
    setFixedSize(du.Size(446, 212));
    files_->setFocus();
}

void SaveLibraryDialog::OfferDefaultName(const QString& filter) {
    const QString typed = QFileInfo(files_->ChosenPath()).fileName();
    const bool untitled = std::ranges::any_of(LibraryFormats(), [&](const LibraryFormat& format) {
        return UntitledName(format.type) == typed;
    });
    // The signal carries only the new filter, so a name counts as untouched when it is blank or
    // equals the default of any format, whichever was chosen before.
    if (typed.isEmpty() || untitled) {
        files_->selectFile(UntitledName(TypeOfFormatType(filter)));
    }
}

void SaveLibraryDialog::ShowChoices(std::uint32_t chosen) {
    for (int i = 0; i < saveData_->Count(); ++i) {
        QTreeWidgetItem* row = saveData_->Row(i);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // A mask of 5 (binary 101) selects rows 0 and 2; bits beyond the last row are ignored.
        row->setSelected((chosen >> i) & 1u);
    }
    // Sets the first marks before the handlers are connected. A second call of ShowChoices would
    // connect them twice.
    MarksFromSelection();
    connect(saveData_, &QTreeWidget::itemSelectionChanged, this,
            &SaveLibraryDialog::MarksFromSelection);
    // A change of the check box alone arrives here; it alters the selection, whose own signal then
    // brings the marks in line.
    connect(saveData_, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* row, int column) {
        if (column == 0) {
            row->setSelected(row->checkState(0) == Qt::Checked);
        }
    });
}

void SaveLibraryDialog::MarksFromSelection() {
    // setCheckState raises itemChanged; blocking it keeps the marks set here from calling back
    // into the selection they were taken from.
    const QSignalBlocker quiet(saveData_);
    for (int i = 0; i < saveData_->Count(); ++i) {
        QTreeWidgetItem* row = saveData_->Row(i);
        row->setCheckState(0, row->isSelected() ? Qt::Checked : Qt::Unchecked);
    }
    saveData_->viewport()->update();
}

// Rows 0 and 3 selected give 1 | 8 = 9, the form SaveBlocks takes its areas in.
std::uint32_t SaveLibraryDialog::MarkedLines() const {
    std::uint32_t marked = 0;
    for (int i = 0; i < saveData_->Count(); ++i) {
        if (saveData_->Row(i)->isSelected()) {
            marked |= 1u << i;
        }
    }
    return marked;
}

bool SaveLibraryDialog::TakeChoices() {
    // Latin-1 takes one byte per character, so the limit in characters also bounds the stored
    // bytes.
    save_.saveComment = comment_->text().left(kMaxSaveComment).toLatin1().toStdString();
    save_.saveFileType = TypeOfFormatType(files_->selectedNameFilter());
    save_.saveSelection = MarkedLines();
    return CheckSaveSelection(link_.prompter, save_.saveSelection, this);
}

bool SaveLibraryDialog::ConfirmTarget() {
    const QFileInfo target(files_->ChosenPath());
    // A new name, or one that is not a regular file, passes without a question.
    if (!target.isFile()) {
        return true;
    }
    const char* format =
        IsReadOnlyFile(target.filePath().toStdString()) ? kReadOnlyFormat : kReplaceFormat;
    const QString text = QString::asprintf(format, target.fileName().toUtf8().constData());
    return link_.prompter.Show({text.toStdString(), kProgramCaption, PromptIcon::Exclamation,
                                PromptButtons::YesNo, PromptButton::No, this}) == PromptButton::Yes;
}

void SaveLibraryDialog::Save() {
    folders_.Keep(*files_);
    const QString path = files_->ChosenPath();
    ProgressBox progress(this);
    const SaveOutcome outcome = SaveLibraryFile(link_, path.toStdString(), save_.saveFileType,
                                                save_.saveComment, save_.saveSelection, &progress);
    if (outcome.error == SaveError::Done) {
        State().ConfirmDone(
            QString::asprintf(kSavedFormat, QFileInfo(path).fileName().toUtf8().constData())
                .toStdString());
    }
    // Runs after any outcome, so a failed or cancelled save closes the dialog too; only Done is
    // announced here.
    accept();
}

} // namespace varnock
