/*
 * Passes a left click on a parameter label to the nearest tone edit window above it, identifying
 * the parameter by the numeric id stored as the label's object name.
 */
#include "gui/kit/ActiveStatic.h"

#include <QMouseEvent>

#include "gui/kit/ToneEditHooks.h"

namespace varnock {

ActiveStatic::ActiveStatic(QWidget* parent, int id, const QString& text) : QLabel(text, parent) {
    setObjectName(QString::number(id));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void ParamNameStatic::mousePressEvent(QMouseEvent* event) {
    ToneEditHooks* window = FindToneEditHooks(this);
    if (event->button() != Qt::LeftButton || !window) {
        return QLabel::mousePressEvent(event);
    }
    window->SelectParameter(objectName().toInt());
}

} // namespace varnock
