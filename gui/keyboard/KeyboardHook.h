#pragma once

#include <QObject>
#include <QTimer>

#include "core/keyboard/HeldKeys.h"

class QWindow;

namespace varnock {

class KeyboardWindow;
struct HookDecision;
struct ProgramState;

// The application's key hook: a filter on the application that sees every
// key event of the program as it reaches its window, before any widget
// does. F1 opens the help topic in force, Tab and Shift+Tab move the focus
// within the window or editor that has it, and while keyboardEnabled holds,
// the piano row, Escape and F5 to F8 play and steer the keyboard strip.
// A piano-row key's release ends the note its press began; when the keys
// are lost to the hook (another window takes the focus, or the piano is
// switched off or suspended) every note held ends at once. Installed while
// it exists.
class KeyboardHook : public QObject {
  public:
    KeyboardHook(ProgramState& state, KeyboardWindow& keyboard);
    ~KeyboardHook() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Perform(const HookDecision& decision, QWindow* window, int position);
    void LetGo(int key);
    void LetGoAll();

    ProgramState& state_;
    KeyboardWindow& keyboard_;
    HeldKeys held_;
    // Ends a release held back once no event waits.
    QTimer releaseTimer_;
};

} // namespace varnock
