#include "gui/keyboard/KeyboardScrollBar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "core/keyboard/KeyboardPlayer.h"
#include "gui/widgets/FocusMark.h"

namespace varnock {

namespace {

int CodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollCode::kLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollCode::kLineDown;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollCode::kPageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollCode::kPageDown;
    case QAbstractSlider::SliderMove:
        return ScrollCode::kThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return ScrollCode::kTop;
    case QAbstractSlider::SliderToMaximum:
        return ScrollCode::kBottom;
    default:
        return ScrollCode::kEndScroll;
    }
}

} // namespace

KeyboardScrollBar::KeyboardScrollBar(QWidget* parent, int id, int maximum, int value, Scroll scroll)
    : QScrollBar(Qt::Horizontal, parent), scroll_(std::move(scroll)) {
    setObjectName(QString::number(id));
    // Unlike a window's scroll bar, each is a control of its own that Tab reaches.
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, maximum);
    setValue(value);
    connect(this, &QAbstractSlider::actionTriggered, this, &KeyboardScrollBar::Action);
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { Report(ScrollCode::kThumbPosition); });
}

// While an action is under way Qt takes the slider position as the result.
void KeyboardScrollBar::Action(int action) {
    if (action == SliderNoAction) {
        return;
    }
    ++actions_;
    setSliderPosition(scroll_(CodeOf(action), sliderPosition()));
}

void KeyboardScrollBar::Report(int code) {
    setValue(scroll_(code, sliderPosition()));
}

void KeyboardScrollBar::LetGo() {
    Report(ScrollCode::kThumbPosition);
    Report(ScrollCode::kEndScroll);
}

// The style draws no focus on a scroll bar.
void KeyboardScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (hasFocus()) {
        MarkFocus(*this);
    }
}

void KeyboardScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        Report(ScrollCode::kEndScroll);
    }
}

// Told by the actions it caused, since at an end of the range Qt reports
// the move and then ignores the event.
void KeyboardScrollBar::wheelEvent(QWheelEvent* event) {
    const int before = actions_;
    QScrollBar::wheelEvent(event);
    if (actions_ != before) {
        LetGo();
    }
}

void KeyboardScrollBar::keyPressEvent(QKeyEvent* event) {
    const int before = actions_;
    QScrollBar::keyPressEvent(event);
    keyMoved_ = keyMoved_ || actions_ != before;
}

// A held key repeats as pairs of press and release.
void KeyboardScrollBar::keyReleaseEvent(QKeyEvent* event) {
    QScrollBar::keyReleaseEvent(event);
    if (keyMoved_ && !event->isAutoRepeat()) {
        keyMoved_ = false;
        LetGo();
    }
}

void KeyboardScrollBar::focusOutEvent(QFocusEvent* event) {
    QScrollBar::focusOutEvent(event);
    if (keyMoved_) {
        keyMoved_ = false;
        LetGo();
    }
}

} // namespace varnock
