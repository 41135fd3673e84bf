#include "gui/dialogs/SelectPatchToneDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

#include "gui/kit/CommandIds.h"
#include "gui/kit/ProgramState.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/select/SelectionOrder.h"
#include "core/library/LibraryEntry.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

const QStringList kFileTypes{"All Files (*.*)", "Sys Ex (*.syx)", "Midi File (*.mid)"};

std::string CurrentToneName(const SynthMemory& memory, int part) {
    char name[kToneNameLength + 1];
    return ToneTempName(memory, part, name);
}

} // namespace

SelectPatchToneDialog::SelectPatchToneDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                             SynthMemory& memory, LibraryState& library,
                                             LibraryList& toneStorage, int side)
    : SelectPatchToneDialog(parent, state, link, memory, library, toneStorage, side,
                            {kResourceName, kGroupTitle, {"&Upper", "&Lower"}}) {
    snapshot = std::make_unique<PerformanceSnapshot>(link, memory);
}

SelectPatchToneDialog::SelectPatchToneDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                             SynthMemory& memory, LibraryState& library,
                                             LibraryList& toneStorage, int part,
                                             const Layout& layout)
    : PartSelectDialog(parent, state, link, memory, layout.resourceName, kLabelText,
                       layout.groupTitle, layout.radioTexts, part, kHelpNumber),
      library(library), toneStorage(toneStorage), tones(library),
      libraryStart(kNamedTones + static_cast<int>(layout.radioTexts.size())) {
    setWindowTitle(QString::fromLatin1(kCaption));
    connect(AddCommandButton(kLibraryId, kLibraryText), &QPushButton::clicked, this,
            &SelectPatchToneDialog::LoadToneLibrary);
    AddEditButton(CommandId::kToneEdit);
}

void SelectPatchToneDialog::ShowCurrent() {
    SetLabel(CurrentToneName(memory, currentPart));
}

void SelectPatchToneDialog::BuildSortIndex() {
    sortIndex = ToneNameOrder(memory);
}

void SelectPatchToneDialog::FillSorted() {
    for (std::uint16_t tone : sortIndex)
        AddLine(ToneLine(memory, tone));
    AddExtraItems();
}

void SelectPatchToneDialog::FillUnsorted() {
    for (int tone = 0; tone < kNamedTones; ++tone)
        AddLine(ToneLine(memory, tone));
    AddExtraItems();
}

void SelectPatchToneDialog::AddExtraItems() {
    for (int part = 0; part < libraryStart - kNamedTones; ++part)
        AddLine(PartToneLine(part));
    if (library.currentLibrary)
        AddLibraryLines();
}

void SelectPatchToneDialog::AddLibraryLines() {
    for (int i = 0; i < tones.ListedCount(); ++i)
        AddLine(LibraryToneLine(tones.Listed(i, Sorted())->data.get()));
}

int SelectPatchToneDialog::ItemOfLine(int line) const {
    return line < kNamedTones ? SelectDialog::ItemOfLine(line) : line;
}

void SelectPatchToneDialog::SelectItem(int n) {
    const int part = currentPart;
    if (n < kNamedTones) {
        AssignTone(n);
        SetLabel(ToneChoiceLabel(CurrentToneName(memory, part), n));
        return;
    }
    const std::uint8_t* source = nullptr;
    if (n < libraryStart) {
        source = memory.toneTemps[static_cast<std::size_t>(n - kNamedTones)].data();
    } else if (const LibraryEntry* entry = tones.Listed(n - libraryStart, Sorted())) {
        source = entry->data.get();
    }
    if (!source)
        return;
    CopyToneTemp(link, memory, part, source);
    SetLabel(CurrentToneName(memory, part));
}

void SelectPatchToneDialog::AssignTone(int n) {
    AssignPatchTone(link, memory, currentPart, n);
}

void SelectPatchToneDialog::Commit() {
    ReadSynthMemory(link, memory, kReadPerformance, TouchedParts());
}

void SelectPatchToneDialog::LoadToneLibrary() {
    while (List()->count() > libraryStart)
        delete List()->takeItem(libraryStart);
    tones.Reset(toneStorage);

    ProgramState& state = State();
    const bool keyboardEnabled = state.keyboardEnabled;
    state.keyboardEnabled = false;
    QFileDialog files(this, QString::fromLatin1(kFileDialogTitle));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters(kFileTypes);
    files.selectNameFilter(kFileTypes.first());
    if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty())
        ReadToneFile(files.selectedFiles().first());
    state.keyboardEnabled = keyboardEnabled;
}

void SelectPatchToneDialog::ReadToneFile(const QString& path) {
    FileStatus status = FileStatus::ReadError;
    {
        const BusyCursorScope wait(link.busyCursor, CursorShape::Wait);
        status = tones.Load(QFile::encodeName(path).toStdString());
    }
    if (status == FileStatus::Read && tones.ListedCount() > 0)
        AddLibraryLines();
    else
        ReportNoTones(status, path);
}

void SelectPatchToneDialog::ReportNoTones(FileStatus status, const QString& path) {
    std::string text = kReadErrorText;
    if (status != FileStatus::ReadError) {
        const QByteArray shown = path.toUtf8();
        std::vector<char> formatted(static_cast<std::size_t>(shown.size()) + 64);
        std::snprintf(formatted.data(), formatted.size(), kNoToneDataText, shown.constData());
        text = formatted.data();
    }
    link.prompter->Show({text, kLibraryNotLoadedCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                         PromptButton::Ok, this});
}

} // namespace varnock
