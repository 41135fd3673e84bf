/*
 * Rescales the direct children of a face whenever the face is resized. The constructor records
 * each child's design geometry with a growth rule, the Grow calls change that rule for single
 * controls, and the event filter runs Spread on a resize. Spread works from the design geometry,
 * not the current one, so rounding does not build up over many resizes.
 */
#include "gui/widgets/ElasticFace.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QWidget>

#include <algorithm>

namespace varnock {

namespace {

bool Frames(const QWidget* child) {
    if (qobject_cast<const QGroupBox*>(child)) {
        return true;
    }
    const auto* line = qobject_cast<const QFrame*>(child);
    return line && (line->frameShape() == QFrame::VLine || line->frameShape() == QFrame::HLine);
}

} // namespace

ElasticFace::ElasticFace(QWidget* face, std::vector<Band> bands)
    : QObject(face), face_(face), design_(face->size()), bands_(std::move(bands)) {
    // Deeper children move with their parents. A child that is a window has screen coordinates and
    // is left out.
    for (QWidget* child : face->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            placed_.push_back(
                {child, child->geometry(), Frames(child) ? Growth::Whole : Growth::KeepHeight});
        }
    }
    face->installEventFilter(this);
}

void ElasticFace::Grow(QWidget* control) {
    Mark(control, Growth::Whole);
}

void ElasticFace::GrowTall(QWidget* control) {
    Mark(control, Growth::Tall);
}

void ElasticFace::GrowInShape(QWidget* control) {
    Mark(control, Growth::Shape);
}

// Does nothing for a control that was not recorded, so the control must be a child of the face
// before this object is made.
void ElasticFace::Mark(QWidget* control, Growth growth) {
    for (Placed& placed : placed_) {
        if (placed.control == control) {
            placed.growth = growth;
        }
    }
}

bool ElasticFace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == face_ && event->type() == QEvent::Resize) {
        Spread();
    }
    return QObject::eventFilter(watched, event);
}

// With one band from 100 to 200 and 50 extra pixels, y 80 stays, 150 moves by half to 175, and 200
// moves by the full 50 to 250. Without any weight nothing moves.
int ElasticFace::SpreadY(int y, int extra) const {
    int weights = 0;
    for (const Band& band : bands_) {
        weights += band.weight;
    }
    if (weights == 0) {
        return y;
    }
    double moved = 0;
    for (const Band& band : bands_) {
        const double share = static_cast<double>(extra) * band.weight / weights;
        if (y >= band.bottom) {
            moved += share;
        } else if (y > band.top) {
            moved += share * (y - band.top) / (band.bottom - band.top);
        }
    }
    return y + static_cast<int>(moved);
}

void ElasticFace::Spread() {
    const int width = std::max(face_->width(), design_.width());
    const int extra = std::max(face_->height() - design_.height(), 0);
    const auto x = [&](int designX) {
        // Multiplied in 64 bits and divided last, which keeps the precision an early division
        // would lose.
        return static_cast<int>(static_cast<long long>(designX) * width / design_.width());
    };
    for (const Placed& placed : placed_) {
        if (!placed.control) {
            continue;
        }
        const QRect& r = placed.design;
        const int left = x(r.left());
        // Both edges are mapped, not the width, so controls that touch in the design still touch.
        // QRect's right() is one less than this edge.
        const int right = x(r.left() + r.width());
        const int top = SpreadY(r.top(), extra);
        const int bottom = SpreadY(r.top() + r.height(), extra);
        QRect place(left, top, right - left, bottom - top);
        if (placed.growth == Growth::KeepHeight) {
            const int centre = SpreadY(r.top() + r.height() / 2, extra);
            place = QRect(left, centre - r.height() / 2, right - left, r.height());
        } else if (placed.growth == Growth::Tall) {
            place = QRect(place.center().x() - r.width() / 2, top, r.width(), bottom - top);
        } else if (placed.growth == Growth::Shape) {
            // The smaller ratio wins: a 100 x 100 design in a 200 x 150 place scales by 1.5 to 150
            // x 150, from the same top left corner.
            const double scale = std::min(static_cast<double>(place.width()) / r.width(),
                                          static_cast<double>(place.height()) / r.height());
            place.setSize(
                QSize(static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale)));
        }
        placed.control->setGeometry(place);
    }
}

} // namespace varnock
