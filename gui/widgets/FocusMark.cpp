/*
 * Strokes a two-pixel highlight frame, inset by one pixel because the pen paints on both sides of
 * its line.
 */
#include "gui/widgets/FocusMark.h"

#include <QPainter>
#include <QWidget>

namespace varnock {

void MarkFocus(QWidget& widget) {
    QPainter painter(&widget);
    QPen pen(widget.palette().color(QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRectF(widget.rect()).adjusted(1, 1, -1, -1));
}

} // namespace varnock
