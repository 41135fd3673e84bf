/*
 * Estimates the frame from the style's metrics for MDI subwindows, since the real one is unknown:
 * the border counts twice each way, the title bar once in the height.
 */
#include "gui/widgets/ScreenRoom.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace varnock {

QSize ScreenRoom(const QWidget& window) {
    const QStyle* style = window.style();
    const int border = 2 * style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const QSize decoration(border, border + style->pixelMetric(QStyle::PM_TitleBarHeight));
    return QApplication::primaryScreen()->availableGeometry().size() - decoration;
}

} // namespace varnock
