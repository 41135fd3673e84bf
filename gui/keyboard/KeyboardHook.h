#pragma once

#include <QObject>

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
// Installed while it exists.
class KeyboardHook : public QObject {
  public:
    KeyboardHook(ProgramState& state, KeyboardWindow& keyboard);
    ~KeyboardHook() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Perform(const HookDecision& decision, QWindow* window);

    ProgramState& state_;
    KeyboardWindow& keyboard_;
};

} // namespace varnock
