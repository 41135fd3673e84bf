/*
 * Finds a control's top-level window and queues commands for it; with a null control nothing is
 * posted.
 */
#include "gui/state/FrameCommand.h"

#include <QCoreApplication>
#include <QWidget>

namespace varnock {

QWidget* FrameOf(QWidget* control) {
    return control ? control->window() : nullptr;
}

void PostFrameCommand(QWidget* control, int command) {
    if (QWidget* frame = FrameOf(control)) {
        QCoreApplication::postEvent(frame, new FrameCommandEvent(command));
    }
}

} // namespace varnock
