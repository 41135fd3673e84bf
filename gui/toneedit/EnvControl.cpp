/*
 * Draws an envelope as a graph that scales with the widget. paintEvent first paints the background
 * and frame in pixels, then switches the painter to logical units for the shape, the markers and
 * the release line. The shape comes from MakeShape, where each subclass names the function for its
 * own envelope.
 */
#include "gui/toneedit/EnvControl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

namespace varnock {

EnvControl::EnvControl(QWidget* parent, int id, ConstPartialRecord partial)
    : QWidget(parent), partial_(partial) {
    setObjectName(QString::number(id));
    // Paints every pixel itself: marking it for repainting needs no erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EnvControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    const int w = width();
    const int h = height();
    painter.setPen(Qt::black);
    painter.drawPolyline(QPolygon({{0, 0}, {w, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}}));

    // Logical units: 0..425 across, 0..100 from the bottom edge up.
    QTransform logical;
    // The scale acts on a point before the shift does, and its minus sign turns y upward. At 850
    // by 200 pixels, the point (100, 50) lands at x = 200, y = 200 - 100 = 100.
    logical.translate(0, h);
    logical.scale(static_cast<double>(w) / kEnvWidth, -static_cast<double>(h) / kEnvHeight);
    painter.setTransform(logical);
    painter.setBrush(Qt::lightGray);
    QPen black(Qt::black);
    // Keeps lines one pixel wide; otherwise the uneven scale would stretch them.
    black.setCosmetic(true);
    painter.setPen(black);

    const EnvelopeShape shape = Shape();
    QPolygon polygon;
    for (const EnvPoint& point : shape.polygon) {
        polygon << QPoint(point.x, point.y);
    }
    painter.drawPolygon(polygon, Qt::WindingFill);
    for (const EnvMarker& marker : shape.markers) {
        painter.drawLine(marker.x, marker.y0, marker.x, marker.y1);
    }

    QPen dashed(Qt::black, 0, Qt::DashLine);
    painter.setPen(dashed);
    painter.drawLine(kEnvReleaseX, 0, kEnvReleaseX, kEnvHeight);
    painter.setPen(black);
}

EnvelopeShape PitchEnvControl::MakeShape(ConstPartialRecord bytes) const {
    return PitchEnvelopeShape(bytes);
}

EnvelopeShape TvaEnvControl::MakeShape(ConstPartialRecord bytes) const {
    return TvaEnvelopeShape(bytes);
}

EnvelopeShape TvfEnvControl::MakeShape(ConstPartialRecord bytes) const {
    return TvfEnvelopeShape(bytes);
}

} // namespace varnock
