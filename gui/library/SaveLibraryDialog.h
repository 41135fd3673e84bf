#pragma once

#include <cstdint>

#include "core/keyboard/KeyboardSwitch.h"
#include "gui/state/HelpDialog.h"
#include "gui/widgets/FileDialogMemory.h"

class QLabel;
class QLineEdit;

namespace varnock {

class LibraryFileDialog;
class RecordList;
struct MidiLink;
struct ProgramState;
struct SaveChoices;
struct SynthMemory;

// "Save Library": a file dialog with the list "Save Data:" of the areas to
// save and the comment of a MIDI file. "&Save" with no area marked keeps the
// dialog open after "Nothing selected!"; otherwise the comment, the file type
// and the areas are kept for the next save and the instrument is asked for
// each area under a progress box whose Cancel leaves the file as it was. The
// memory image is not touched.
class SaveLibraryDialog : public HelpDialog {
  public:
    static constexpr const char* kCaption = "Save Library";
    static constexpr std::uint32_t kHelpNumber = 1056;
    static constexpr int kSaveDataId = 100;
    static constexpr int kCommentId = 101;
    static constexpr const char* kSaveDataText = "Save Data:";
    static constexpr const char* kAreaHeading = "Area";
    static constexpr const char* kRecordsHeading = "Slots and names";
    static constexpr const char* kCommentText = "Comments:";
    // A system-exclusive file has no place for the comment.
    static constexpr const char* kCommentNoteText = "Saved only in .mid files";
    static constexpr const char* kFileNameText = "File &Name:";
    static constexpr const char* kFileTypeText = "Save File As &Type:";
    static constexpr const char* kDirectoriesText = "&Directories:";
    static constexpr const char* kSaveText = "&Save";
    static constexpr const char* kCancelText = "&Cancel";
    static constexpr const char* kSavedFormat = "Saved library to %s";
    static constexpr const char* kReplaceFormat = "%s already exists.\nDo you want to replace it?";
    static constexpr const char* kReadOnlyFormat = "%s is read-only.\nReplace it all the same?";

    // save holds the choices offered and the ones confirmed, kept for the next save.
    // memory, when given, names the records beside the areas.
    SaveLibraryDialog(QWidget* parent, ProgramState& state, MidiLink& link, SaveChoices& save,
                      const SynthMemory* memory = nullptr);
    ~SaveLibraryDialog() override;

    // The whole command: the dialog, and the save when the user confirms.
    static void SaveLibrary(QWidget* parent, ProgramState& state, MidiLink& link, SaveChoices& save,
                            const SynthMemory* memory = nullptr);

    LibraryFileDialog* FileDialog() const { return files_; }
    RecordList* SaveData() const { return saveData_; }
    QLineEdit* Comment() const { return comment_; }

  private:
    void LayOut();
    void ListSaveData(int lines, const SynthMemory* memory);
    // "&Save": takes the choices; false keeps the dialog open.
    bool TakeChoices();
    // Yes/No before an existing file is replaced; false keeps the dialog open.
    bool ConfirmTarget();
    void Save();
    std::uint32_t MarkedLines() const;
    // Each line carries a check mark that follows its selection, both ways;
    // the lines of the last save come up chosen.
    void ShowChoices(std::uint32_t chosen);
    void MarksFromSelection();
    // The type's default name replaces the other type's, never a typed one.
    void OfferDefaultName(const QString& filter);

    MidiLink& link_;
    SaveChoices& save_;
    KeyboardSuspension keyboardSuspension_;
    LibraryFileDialog* files_;
    QLabel* saveDataLabel_;
    RecordList* saveData_;
    QLabel* commentLabel_;
    QLineEdit* comment_;
    FileDialogMemory folders_;
};

} // namespace varnock
