/*
 * Makes a label that can be pressed: a left click and the keys Space, Return and Enter all end in
 * Activate, which a subclass overrides, while other buttons and keys go on to QLabel.
 */
#include "gui/widgets/ActiveStatic.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/widgets/FocusMark.h"

namespace varnock {

ActiveStatic::ActiveStatic(QWidget* parent, int id, const QString& text) : QLabel(text, parent) {
    setObjectName(QString::number(id));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFocusPolicy(Qt::StrongFocus);
}

void ActiveStatic::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return QLabel::mousePressEvent(event);
    }
    Activate();
}

void ActiveStatic::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        return QLabel::keyPressEvent(event);
    }
    Activate();
}

void ActiveStatic::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (hasFocus()) {
        // Drawn after the label, so the mark lies on top of the text.
        MarkFocus(*this);
    }
}

} // namespace varnock
