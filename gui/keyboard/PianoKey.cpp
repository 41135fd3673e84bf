#include "gui/keyboard/PianoKey.h"

#include <QMouseEvent>
#include <QPainter>

namespace varnock {

namespace {

constexpr int kOctave = 12;

} // namespace

PianoKey::PianoKey(QWidget* parent, int key, Touch touch)
    : QWidget(parent), key_(key), touch_(std::move(touch)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool PianoKey::IsBlack(int key) {
    switch (key % kOctave) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

void PianoKey::SetPressed(bool down) {
    pressed_ = down;
    update();
}

void PianoKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (IsBlack(key_)) {
        painter.fillRect(rect(), Qt::black);
        if (pressed_) {
            painter.setPen(Qt::white);
            painter.drawRect(outline);
        }
        return;
    }
    if (pressed_) {
        painter.setPen(Qt::gray);
        painter.drawRect(outline);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    // A thin edge keeps neighbouring white keys apart.
    painter.setPen(Qt::darkGray);
    painter.drawLine(outline.topRight(), outline.bottomRight());
}

void PianoKey::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        touch_(key_, true);
    }
}

// The press grabbed the mouse, so the release comes here wherever it happens
// and the note cannot be left sounding.
void PianoKey::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        touch_(key_, false);
    }
}

} // namespace varnock
