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

// Under the curve: a quarter of the way from the background to the lines.
QColor EnvControl::FillColour(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const auto quarter = [](int from, int to) { return from + (to - from) / 4; };
    return {quarter(base.red(), text.red()), quarter(base.green(), text.green()),
            quarter(base.blue(), text.blue())};
}

// The desktop's colours: the graph stays readable under a dark palette.
void EnvControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Text);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    const int w = width();
    const int h = height();
    painter.setPen(line);
    painter.drawPolyline(QPolygon({{0, 0}, {w, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}}));

    // Logical units: 0..425 across, 0..100 from the bottom edge up.
    QTransform logical;
    logical.translate(0, h);
    logical.scale(static_cast<double>(w) / kEnvWidth, -static_cast<double>(h) / kEnvHeight);
    painter.setTransform(logical);
    painter.setBrush(FillColour(palette()));
    QPen solid(line);
    solid.setCosmetic(true);
    painter.setPen(solid);

    const EnvelopeShape shape = Shape();
    QPolygon polygon;
    for (const EnvPoint& point : shape.polygon) {
        polygon << QPoint(point.x, point.y);
    }
    painter.drawPolygon(polygon, Qt::WindingFill);
    for (const EnvMarker& marker : shape.markers) {
        painter.drawLine(marker.x, marker.y0, marker.x, marker.y1);
    }

    QPen dashed(line, 0, Qt::DashLine);
    painter.setPen(dashed);
    painter.drawLine(kEnvReleaseX, 0, kEnvReleaseX, kEnvHeight);
    painter.setPen(solid);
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
