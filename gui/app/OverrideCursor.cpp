/*
 * Puts busy cursors on Qt's stack of override cursors: Begin pushes and End pops the latest, so
 * each Begin needs one End, and pairs may nest.
 */
#include "gui/app/OverrideCursor.h"

#include <QGuiApplication>
#include <QPixmap>

namespace varnock {

// A QPixmap needs the application object, and the image its registered resources, before this
// runs.
OverrideCursor::OverrideCursor() : logo_(QPixmap(QStringLiteral(":/varnock/logo-cursor.png"))) {}

void OverrideCursor::Begin(CursorShape shape) {
    QGuiApplication::setOverrideCursor(shape == CursorShape::Logo ? logo_
                                                                  : QCursor(Qt::WaitCursor));
}

void OverrideCursor::End() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace varnock
