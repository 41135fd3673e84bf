#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <string_view>

#include "core/keyboard/KeyboardSwitch.h"
#include "core/library/DisplayList.h"
#include "core/library/FileStatus.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryLoad.h"
#include "core/library/LibraryState.h"
#include "gui/state/HelpDialog.h"
#include "gui/widgets/FileDialogMemory.h"

class QLabel;

namespace varnock {

class LibraryFileDialog;
class RecordList;
struct MidiLink;
struct ProgramState;
struct SynthMemory;

// "Open Library": a file dialog beside the list "File Contents:". Every file
// selected in the file list is read at once into the dialog's library and
// its data sets are listed; confirming sends what the library then holds,
// reads the touched areas back and has the editor redraw, under a progress
// box whose Cancel stops between two data sets. The library is the
// dialog's own and ends with it; the computer-keyboard piano is silent
// meanwhile.
class OpenLibraryDialog : public HelpDialog, private DisplayList, private EditorRefresher {
  public:
    static constexpr const char* kCaption = "Open Library";
    static constexpr std::uint32_t kHelpNumber = 1040;
    static constexpr int kContentsId = 100;
    static constexpr const char* kContentsText = "File Contents:";
    static constexpr const char* kDataSetHeading = "Data set";
    static constexpr const char* kRecordHeading = "Slot and name";
    static constexpr const char* kFileNameText = "File &Name:";
    static constexpr const char* kFileTypeText = "List Files of &Type:";
    static constexpr const char* kDirectoriesText = "&Directories:";
    static constexpr const char* kOkText = "&OK";
    static constexpr const char* kCancelText = "&Cancel";
    static constexpr const char* kReplacesFormat =
        "Loading this library replaces the instrument's %s. Go on?";
    static constexpr const char* kLoadedFormat = "Loaded %d data sets from %s";

    // editor is the window told to redraw after a load; it may be null.
    OpenLibraryDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                      QObject* editor);
    ~OpenLibraryDialog() override;

    // The whole command: the dialog, and the load when the user confirms.
    // path, when given, is shown and listed from the start.
    static void OpenLibrary(QWidget* parent, ProgramState& state, MidiLink& link,
                            SynthMemory& memory, QObject* editor, const QString& path = QString());

    LibraryFileDialog* FileDialog() const { return files_; }
    RecordList* Contents() const { return contents_; }
    const LibraryList& Library() const { return library_; }

    // The question before a load: which of the instrument's areas the kinds
    // (read flags) of a library replace.
    static QString ReplacesText(std::uint16_t loadedKinds);

  private:
    void LayOut();
    // The dialog starts in path's folder with path selected and listed.
    void StartOn(const QString& path);
    // A file selected in the file list, or typed and confirmed: its data sets
    // replace the library's. False after the failure box; true also for a
    // path that names no file, which is left to the file dialog.
    bool ShowFile(const QString& path);
    // A typed name that names a library file: its data sets, without a box.
    void ShowTypedFile(const QString& path);
    // Empties the contents list and the library and reads path into both.
    FileStatus ListFile(const QString& path);
    // On the accept button: reads a typed name not read yet; false keeps the
    // dialog open.
    bool ReadTypedFile();
    bool MayReplace();
    void Confirm();

    void AddLine(std::string_view line) override;
    void AddDataSet(std::string_view line, std::string_view record) override;
    void RefreshEditor() override;

    MidiLink& link_;
    SynthMemory& memory_;
    QPointer<QObject> editor_;
    LibraryList library_;
    LibraryState readState_;
    QString shownPath_;
    KeyboardSuspension keyboardSuspension_;
    LibraryFileDialog* files_;
    QLabel* contentsLabel_;
    RecordList* contents_;
    FileDialogMemory folders_;
};

} // namespace varnock
