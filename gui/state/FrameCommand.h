#pragma once

#include <QEvent>

class QWidget;

namespace varnock {

// A command posted to the main frame by a control of the current editor, as
// a menu item would give it. Posting, not calling: the command may replace
// the editor that holds the control.
class FrameCommandEvent : public QEvent {
  public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(11024);

    explicit FrameCommandEvent(int id) : QEvent(kType), command(id) {}

    const int command;
};

// Posts command to the frame: the top-level window that holds the control's editor.
void PostFrameCommand(QWidget* control, int command);
QWidget* FrameOf(QWidget* control);

} // namespace varnock
