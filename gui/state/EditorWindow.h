#pragma once

#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "core/midi/Snapshot.h"

namespace varnock {

struct ProgramState;

// Posted to an editor after SynthMemory changed behind its back (a library
// was loaded, a selection was made): the editor shows the image again once
// the poster's modal loop has ended.
constexpr QEvent::Type kEditorRefresh = static_cast<QEvent::Type>(11023);

void PostEditorRefresh(QObject* editor);

// Base of the editors the main frame shows one at a time (System, Patch,
// Timbre, Tone edit). An editor:
//  - is made as a child of the frame; the base sets helpContext to the
//    editor's help number;
//  - lays its controls out with DialogUnits and resizes itself to its client
//    size in its constructor; the frame fits itself around that size;
//  - makes its Snapshot last in its constructor and hands it to SetSnapshot;
//    the base owns it, and the frame's Compare exchanges it;
//  - implements RefreshAll: every control shows its byte again and takes its
//    position again, sending nothing;
//  - answers the frame commands that belong to it (store, partial copy and
//    paste, mutate) in EditorCommand.
class EditorWindow : public QWidget {
  public:
    EditorWindow(QWidget* frame, ProgramState& state, std::uint32_t helpNumber);
    ~EditorWindow() override;

    virtual void RefreshAll() = 0;
    // True when the command was the editor's.
    virtual bool EditorCommand(int /*command*/) { return false; }

    Snapshot* GetSnapshot() const { return snapshot_.get(); }

  protected:
    void SetSnapshot(std::unique_ptr<Snapshot> made);
    // Says, while unread, that the window's area was not read from the
    // instrument, with a button for the frame's Refresh.
    void ShowUnread(bool unread);
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::unique_ptr<Snapshot> snapshot_;
    QWidget* unreadNotice_ = nullptr;
};

} // namespace varnock
