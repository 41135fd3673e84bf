/*
 * Finds the parent of the editor window a control sits in and posts commands to it, to be handled
 * later by the event loop.
 */
#include "editors/FrameCommand.h"

#include <QCoreApplication>
#include <QWidget>

#include "editors/EditorWindow.h"

namespace varnock {

QWidget* FrameOf(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (dynamic_cast<EditorWindow*>(w))
            return w->parentWidget();
    }
    return nullptr;
}

void PostFrameCommand(QWidget* control, int command) {
    // With no editor window above the control, or one without a parent, the command is dropped.
    if (QWidget* frame = FrameOf(control))
        QCoreApplication::postEvent(frame, new FrameCommandEvent(command));
}

} // namespace varnock
