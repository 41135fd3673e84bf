/*
 * Draws a structure as a small signal diagram and offers it as a widget that can be clicked or
 * worked from the keyboard. StructurePicture combines the two letters, taken from the PCM mask,
 * with the lines chosen by kRoutings, and paintEvent stretches the result over the widget.
 * Structures and pairs count from 0 inside and from 1 in whatever the user reads. Clicked only
 * reports the pair and the structure; the control changes its own picture in SetStructure alone.
 */
#include "gui/toneedit/StructureControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/tone/ToneParameterTable.h"
#include "gui/widgets/FocusMark.h"

namespace varnock {

namespace {

enum class Routing { Joined, RingAndUpper, Separate, RingOnly };

// Indexed by the structure counted from 0, so the first entry belongs to the picture named S01.
constexpr Routing kRoutings[kStructureCount] = {
    Routing::Joined,       Routing::RingAndUpper, Routing::Joined,       Routing::RingAndUpper,
    Routing::RingAndUpper, Routing::Joined,       Routing::RingAndUpper, Routing::Separate,
    Routing::Separate,     Routing::RingOnly,     Routing::RingOnly,     Routing::RingOnly,
    Routing::RingOnly};

constexpr QRgb kPictureGray = qRgb(192, 192, 192);
constexpr int kUpperY = 9;
constexpr int kLowerY = 23;
constexpr int kLetterRight = 14;
constexpr int kRingLeft = 28;
constexpr int kRingRight = 40;
constexpr int kOutX = 60;

// Bit 0 of the mask stands for the upper line and bit 1 for the lower: a mask of 1 draws P above
// S.
void DrawLetters(QPainter& p, int structure) {
    const int mask = PcmMask(structure);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(2, kUpperY - 7, 12, 14), Qt::AlignCenter, (mask & 1) ? "P" : "S");
    p.drawText(QRect(2, kLowerY - 7, 12, 14), Qt::AlignCenter, (mask & 2) ? "P" : "S");
}

// Both inputs run into a box from y 7 to y 25, and one output leaves it at y 16, midway between
// them.
void DrawRing(QPainter& p) {
    const int middle = (kUpperY + kLowerY) / 2;
    p.drawLine(kLetterRight, kUpperY, kRingLeft, kUpperY);
    p.drawLine(kLetterRight, kLowerY, kRingLeft, kLowerY);
    p.drawRect(kRingLeft, kUpperY - 2, kRingRight - kRingLeft, kLowerY - kUpperY + 4);
    p.drawText(QRect(kRingLeft, kUpperY, kRingRight - kRingLeft, kLowerY - kUpperY),
               Qt::AlignCenter, "R");
    p.drawLine(kRingRight, middle, kOutX, middle);
}

} // namespace

QString StructurePictureName(int structure) {
    // Padded to two digits: structure 0 gives S01 and structure 12 gives S13.
    return QStringLiteral("S%1").arg(structure + 1, 2, 10, QLatin1Char('0'));
}

QImage StructurePicture(int structure) {
    QImage picture(kStructurePictureWidth, kStructurePictureHeight, QImage::Format_RGB32);
    picture.fill(kPictureGray);
    // Must come before the table lookup below; a number out of range yields a plain gray picture.
    if (structure < 0 || structure >= kStructureCount) {
        return picture;
    }
    QPainter p(&picture);
    p.setPen(Qt::black);
    DrawLetters(p, structure);
    const int middle = (kUpperY + kLowerY) / 2;
    switch (kRoutings[structure]) {
    case Routing::Joined:
        p.drawLine(kLetterRight, kUpperY, kRingLeft, middle);
        p.drawLine(kLetterRight, kLowerY, kRingLeft, middle);
        p.drawLine(kRingLeft, middle, kOutX, middle);
        break;
    case Routing::Separate:
        p.drawLine(kLetterRight, kUpperY, kOutX, kUpperY);
        p.drawLine(kLetterRight, kLowerY, kOutX, kLowerY);
        break;
    case Routing::RingAndUpper:
        DrawRing(p);
        // Beside the ring, the upper signal also branches off at x 22, passes over the box at y 2
        // and joins the output at x 48.
        p.drawLine(kRingLeft - 6, kUpperY, kRingLeft - 6, 2);
        p.drawLine(kRingLeft - 6, 2, kRingRight + 8, 2);
        p.drawLine(kRingRight + 8, 2, kRingRight + 8, middle);
        break;
    case Routing::RingOnly:
        DrawRing(p);
        break;
    }
    return picture;
}

StructureControl::StructureControl(QWidget* parent, int id, int pair, int structure)
    : QWidget(parent), pair_(pair), structure_(structure) {
    setObjectName(QString::number(id));
    // Lets both Tab and a click give the focus, without which keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    Name();
}

// Emits nothing, so a caller may set the structure in answer to Clicked without causing a loop.
void StructureControl::SetStructure(int s) {
    structure_ = s;
    Name();
    update();
}

// A picture says nothing to a screen reader: its name is its number.
void StructureControl::Name() {
    setAccessibleName(QStringLiteral("Structure of partials %1 and %2: %3")
                          .arg(2 * pair_ + 1)
                          .arg(2 * pair_ + 2)
                          .arg(structure_ + 1));
    setToolTip(accessibleName());
}

void StructureControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), StructurePicture(structure_));
    if (hasFocus()) {
        MarkFocus(*this);
    }
}

// Space and Enter act like a click. Enter is used up here and so does not reach a dialog's default
// button; other keys go to the base class, which lets Escape travel on to the dialog.
void StructureControl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit Clicked(pair_, structure_);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Acts on the press, not the release, and only for the left button.
void StructureControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return QWidget::mousePressEvent(event);
    }
    emit Clicked(pair_, structure_);
}

} // namespace varnock
