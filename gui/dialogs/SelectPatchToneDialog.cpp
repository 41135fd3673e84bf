/*
 * Fills one list with three runs of tones and acts on the line the user picks. The named tones
 * come first, then one line per radio button for the tone that part holds, then the tones of a
 * loaded library file. The item number alone decides what a choice does: a named tone goes through
 * AssignTone, while the other two runs hand tone bytes to CopyToneTemp. libraryStart_ marks where
 * the last run begins, and filling, choosing and reloading all rely on it, so the runs must keep
 * this order.
 */
#include "gui/dialogs/SelectPatchToneDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

#include "core/library/LibraryEntry.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/select/SelectionOrder.h"
#include "core/synth/SynthMemory.h"
#include "gui/state/CommandIds.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogFrame.h"
#include "gui/widgets/FileDialogMemory.h"
#include "gui/widgets/FileTypes.h"

namespace varnock {

namespace {

// The order matters: LoadToneLibrary preselects the first entry.
const QStringList kFileTypes = QStringList{LibraryFilesType(), kAllFilesType} + FormatTypes(true);

// The buffer has one char more than the longest name, for the terminator. The result owns its
// characters and so outlives the buffer.
std::string CurrentToneName(const SynthMemory& memory, int part) {
    char name[kToneNameLength + 1];
    return ToneTempName(memory, part, name);
}

} // namespace

// The snapshot is made here and not in the constructor this one delegates to, so a derived dialog
// that uses the protected constructor has to set its own.
SelectPatchToneDialog::SelectPatchToneDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                             SynthMemory& memory, int side)
    : SelectPatchToneDialog(parent, state, link, memory, side,
                            {kResourceName, kGroupTitle, {"&Upper", "&Lower"}}) {
    snapshot_ = std::make_unique<PerformanceSnapshot>(link, memory);
}

// libraryStart_ follows from the number of radio buttons: two give 256 + 2 = 258, eight would give
// 264.
SelectPatchToneDialog::SelectPatchToneDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                             SynthMemory& memory, int part, const Layout& layout)
    : PartSelectDialog(parent, state, link, memory, layout.resourceName, kLabelText,
                       layout.groupTitle, layout.radioTexts, part, kHelpNumber),
      tones_(&link.prompter),
      libraryStart_(kNamedTones + static_cast<int>(layout.radioTexts.size())) {
    setWindowTitle(QString::fromLatin1(kCaption));
    connect(AddCommandButton(kLibraryId, kLibraryText), &QPushButton::clicked, this,
            &SelectPatchToneDialog::LoadToneLibrary);
    AddEditButton(CommandId::kToneEdit);
}

void SelectPatchToneDialog::ShowCurrent() {
    SetLabel(CurrentToneName(memory_, currentPart_));
}

void SelectPatchToneDialog::BuildSortIndex() {
    sortIndex_ = ToneNameOrder(memory_);
}

void SelectPatchToneDialog::FillSorted() {
    for (std::uint16_t tone : sortIndex_) {
        AddLine(ToneLine(memory_, tone));
    }
    AddExtraItems();
}

void SelectPatchToneDialog::FillUnsorted() {
    for (int tone = 0; tone < kNamedTones; ++tone) {
        AddLine(ToneLine(memory_, tone));
    }
    AddExtraItems();
}

// Shared by both fill orders, so the part and library lines start at the same row whether or not
// the names are sorted.
void SelectPatchToneDialog::AddExtraItems() {
    for (int part = 0; part < libraryStart_ - kNamedTones; ++part) {
        AddLine(PartToneLine(part));
    }
    AddLibraryLines();
}

// Index and sort flag must match those SelectItem passes to Listed, otherwise a line would load a
// different tone from the one it shows.
void SelectPatchToneDialog::AddLibraryLines() {
    for (int i = 0; i < tones_.ListedCount(); ++i) {
        AddLine(LibraryToneLine(tones_.Listed(i, Sorted())->data.get()));
    }
}

int SelectPatchToneDialog::ItemOfLine(int line) const {
    return line < kNamedTones ? SelectDialog::ItemOfLine(line) : line;
}

// With two part lines, items 0 to 255 are named tones, 256 and 257 copy a part's tone, and 260 is
// library entry 260 - 258 = 2.
void SelectPatchToneDialog::SelectItem(int n) {
    const int part = currentPart_;
    if (n < kNamedTones) {
        AssignTone(n);
        SetLabel(ToneChoiceLabel(CurrentToneName(memory_, part), n));
        return;
    }
    const std::uint8_t* source = nullptr;
    if (n < libraryStart_) {
        source = memory_.toneTemps[static_cast<std::size_t>(n - kNamedTones)].data();
    } else if (const LibraryEntry* entry = tones_.Listed(n - libraryStart_, Sorted())) {
        source = entry->data.get();
    }
    // An item past the end of the library finds no entry; the part's tone and the label then stay
    // as they are.
    if (!source) {
        return;
    }
    CopyToneTemp(link_, memory_, part, source);
    SetLabel(CurrentToneName(memory_, part));
}

void SelectPatchToneDialog::AssignTone(int n) {
    AssignPatchTone(link_, memory_, currentPart_, n);
}

void SelectPatchToneDialog::Commit() {
    ReadSynthMemory(link_, memory_, kReadPerformance, TouchedParts());
}

// The old library goes before the file dialog opens, so cancelling leaves the list with no library
// tones. Lines and library are emptied together, which keeps a line from pointing at an entry that
// is gone.
void SelectPatchToneDialog::LoadToneLibrary() {
    while (List()->count() > libraryStart_) {
        // takeItem hands over ownership, hence the delete. The rows below move up, so the same row
        // is taken until none is left.
        delete List()->takeItem(libraryStart_);
    }
    tones_.Reset();

    // Lasts to the end of the method and so also covers reading the file and any message about it.
    const KeyboardSuspension suspension(State().keyboardEnabled);
    QFileDialog files(this, QString::fromLatin1(kFileDialogTitle));
    files.setWindowFlags(kDialogFrame);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters(kFileTypes);
    files.selectNameFilter(kFileTypes.first());
    const FileDialogMemory folders(State().settingsPath, QStringLiteral("ToneLibrary"));
    folders.Restore(files);
    if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty()) {
        folders.Keep(files);
        ReadToneFile(files.selectedFiles().first());
    }
}

void SelectPatchToneDialog::ReadToneFile(const QString& path) {
    FileStatus status = FileStatus::ReadError;
    {
        // The inner block ends the wait cursor before ReportNoTones can open its message.
        const BusyCursorScope wait(link_.busyCursor, CursorShape::Wait);
        status = tones_.Load(QFile::encodeName(path).toStdString());
    }
    // A file that reads well but lists no tones is reported too, with a different text from a read
    // error.
    if (status == FileStatus::Read && tones_.ListedCount() > 0) {
        AddLibraryLines();
    } else {
        ReportNoTones(status, path);
    }
}

void SelectPatchToneDialog::ReportNoTones(FileStatus status, const QString& path) {
    std::string text = kReadErrorText;
    if (status != FileStatus::ReadError) {
        const QByteArray shown = path.toUtf8();
        // Room for the path plus 64 bytes for the text around it and the terminator; snprintf cuts
        // off whatever does not fit.
        std::vector<char> formatted(static_cast<std::size_t>(shown.size()) + 64);
        std::snprintf(formatted.data(), formatted.size(), kNoToneDataText, shown.constData());
        text = formatted.data();
    }
    Prompt box{text,
               kLibraryNotLoadedCaption,
               PromptIcon::Exclamation,
               PromptButtons::Ok,
               PromptButton::Ok,
               this};
    box.detail = QDir::toNativeSeparators(path).toStdString();
    link_.prompter.Show(box);
}

} // namespace varnock
