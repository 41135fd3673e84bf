/*
 * Paints one piano key and reports left-button presses and releases through the touch callback. A
 * press does not change the key's look by itself: the owner answers with SetPressed, which, like
 * SetReached, stores a flag and schedules a repaint.
 */
#include "gui/keyboard/PianoKey.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "core/keyboard/KeyboardPlayer.h"

namespace varnock {

namespace {

constexpr int kOctave = 12;

} // namespace

PianoKey::PianoKey(QWidget* parent, int key, Touch touch)
    : QWidget(parent), key_(key), touch_(std::move(touch)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Counts from key 0, which is a C, so the remainders 1, 3, 6, 8 and 10 are the sharps; key 13
// gives 1 and is black.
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

QString PianoKey::Label(int key) {
    const int note = kLowestPianoNote + key;
    // Key 0 is note 36, and 36 / 12 - 1 gives "C2".
    return note % kOctave == 0 ? QStringLiteral("C%1").arg(note / kOctave - 1) : QString();
}

void PianoKey::SetPressed(bool down) {
    pressed_ = down;
    update();
}

void PianoKey::SetReached(bool reached) {
    reached_ = reached;
    update();
}

int PianoKey::BandHeight() const {
    // The paint code and the label both use this height, so the text stays clear of the band.
    return std::max(2, height() / 10);
}

void PianoKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
    // shrunk to keep them visible.
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    const bool black = IsBlack(key_);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor onHighlight = palette().color(QPalette::HighlightedText);
    painter.fillRect(rect(), pressed_ ? highlight : black ? QColor(Qt::black) : QColor(Qt::white));
    if (reached_) {
        // A pressed key is already filled with the highlight colour, so the band switches to the
        // contrasting one to stay visible.
        painter.fillRect(QRect(0, height() - BandHeight(), width(), BandHeight()),
                         pressed_ ? onHighlight : highlight);
    }
    if (pressed_) {
        painter.setPen(black ? Qt::white : Qt::gray);
        painter.drawRect(outline);
    } else if (!black) {
        // A thin edge keeps neighbouring white keys apart.
        painter.setPen(Qt::darkGray);
        painter.drawLine(outline.topRight(), outline.bottomRight());
    }
    PaintLabel(painter, pressed_ ? onHighlight : QColor(Qt::black));
}

void PianoKey::PaintLabel(QPainter& painter, const QColor& color) const {
    const QString label = Label(key_);
    if (label.isEmpty()) {
        return;
    }
    QFont font = painter.font();
    // A key of 20 by 56 pixels gets min(10, 11) = 10 pixels.
    font.setPixelSize(std::max(6, std::min(width() / 2, height() / 5)));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect().adjusted(0, 0, 0, -BandHeight() - 1),
                     Qt::AlignHCenter | Qt::AlignBottom, label);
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
