#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "core/history/History.h"
#include <memory>

#include "core/synth/SynthMode.h"
#include "gui/app/EditorFactory.h"
#include "gui/state/EditorWindow.h"

class QAction;
class QMenu;
class QScrollArea;

namespace varnock {

class KeyboardWindow;
class CollectionWindow;
class GestureCommitter;
class MonitorWindow;
struct Session;

// The program's one top-level window: the "COMMANDS" menu bar, the current
// editor above the keyboard strip, and the dispatch of every menu command.
// It wires and dispatches; the dialogs and editors do their own work.
class MainFrame : public QMainWindow {
  public:
    static constexpr const char* kTitle = "Varnock";
    static constexpr const char* kStoreText = "S&ave To Synth...";
    static constexpr const char* kRefreshStepLabel = "Changes read from the instrument";
    static constexpr const char* kTransferRunningText =
        "A transfer with the instrument is running. Try again when it has finished.";

    MainFrame(Session& session, EditorFactory& editors);
    ~MainFrame() override;

    // Mode test, first editor, size and place; then shows.
    void SetUp();
    void Command(int id);
    // Open Library on a file given from outside, such as a file manager.
    void OpenLibraryFile(const QString& path);

    void ReplaceEditor(EditorKind newKind, const QString& name, EditorWindow* newEditor);
    void SetFrameCaption(const QString& name);
    void UpdateStoreMenu(const QString& name);
    // Puts the "&Tone" menu of mode ("TONE_MULTI" or "TONE_PERF") in place
    // and enables "&Select Timbre..." only in Multi-Timbral mode.
    void SetToneMenu(SynthMode mode);

    EditorKind Kind() const { return kind_; }
    EditorWindow* Editor() const { return editor_; }
    KeyboardWindow* Keyboard() const { return keyboard_; }
    QAction* FindCommand(int id) const;
    // The built-in instrument's panel, which the Tools menu shows again once
    // it was closed; null leaves that item off.
    void SetPanel(QWidget* panel);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class Step;
    struct CommandRange;

    // The mode test, asking the user to switch; true once the instrument is
    // in mode, with the Tone menu of mode in place.
    bool EnsureMode(SynthMode mode);
    static const CommandRange kCommands[];

    void LayOutChildren();
    QSize EditorClientSize() const;
    // The frame's size around the editor and the strip, within the screen.
    QSize FittedSize() const;
    void PutEditorInArea();
    void SetCompareMark(bool on);

    // Each takes the command id; a part-indexed one subtracts its range's first id.
    void Exit(int id);
    void ShowSystem(int id);
    void ShowPatch(int id);
    void ShowTimbre(int id);
    void ShowToneEdit(int id);
    void Compare(int id);
    void Refresh(int id);
    void EditorOwnCommand(int id);
    void ToggleKeyboard(int id);
    void SaveTone(int id);
    void SaveTimbre(int id);
    void OpenLibrary(int id);
    void SaveLibrary(int id);
    void SelectTone(int id);
    void SelectTimbre(int id);
    void Setup(int id);
    void Help(int id);
    void HelpIndex(int id);
    void About(int id);
    void Undo(int id);
    void Redo(int id);
    void ShowHistory(int id);

    // Ends a command or a gesture as a history step; an empty label names
    // the step after what it changed.
    void CommitStep(const QString& label, const QString& mergeKey = {});
    QString CommandLabel(int id) const;
    // After an undo or redo: the box for a refusal, the editor shown again.
    // done: what the status line says before the step's label; nullptr says nothing.
    void Undone(HistoryStatus status, const HistoryStep* step, const char* done = nullptr);
    void UpdateEditMenu();
    void MidiMonitor(int id);
    void Collection(int id);
    void ShowPanel(int id);
    // Commands of dialogs that are not part of the program yet: nothing happens.
    void NotAvailable(int /*id*/) {}

    Session& session_;
    EditorFactory& editors_;
    EditorKind kind_ = EditorKind::None;
    QPointer<EditorWindow> editor_;
    QWidget* client_;
    // Scrolls the editor when the frame is smaller than it; the strip stays below.
    QScrollArea* editorArea_;
    KeyboardWindow* keyboard_;
    int keyboardHeight_ = 0;
    bool compareMarked_ = false;
    bool keyboardShown_ = true;
    std::unique_ptr<MonitorWindow> monitor_;
    // Ends before the members its test reads, while the frame's widgets still exist.
    GestureCommitter* gestures_ = nullptr;
    std::unique_ptr<CollectionWindow> collection_;
    QPointer<QWidget> panel_;
};

} // namespace varnock
