#include "gui/kit/SingleSelect.h"

#include <QMouseEvent>

#include "gui/kit/ToneEditHooks.h"

namespace varnock {

SingleSelect::SingleSelect(QWidget* parent, int id, const QString& text, int partial)
    : QLabel(text, parent), partial_(partial) {
    setObjectName(QString::number(id));
}

void SingleSelect::mousePressEvent(QMouseEvent* event) {
    ToneEditHooks* window = FindToneEditHooks(this);
    if (event->button() != Qt::LeftButton || !window) {
        return QLabel::mousePressEvent(event);
    }
    window->SelectPartial(partial_);
}

} // namespace varnock
