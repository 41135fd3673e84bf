#pragma once

#include <QSize>

class QWidget;

namespace varnock {

// The size a top-level window may take on the primary screen, leaving room
// for the window manager's frame, which is not known before the window is
// shown.
QSize ScreenRoom(const QWidget& window);

} // namespace varnock
