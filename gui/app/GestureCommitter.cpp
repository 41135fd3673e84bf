#include "gui/app/GestureCommitter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace varnock {

GestureCommitter::GestureCommitter(QObject* parent, std::function<bool(QWidget*)> within,
                                   CommitFunction commit)
    : QObject(parent), within_(std::move(within)), commit_(std::move(commit)) {}

bool GestureCommitter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !within_(widget)) {
        return false;
    }
    QString mergeKey;
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            return false;
        }
        [[fallthrough]];
    case QEvent::Wheel:
        mergeKey = QString::number(reinterpret_cast<quintptr>(widget), 16);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
        break;
    default:
        return false;
    }
    // After the control has handled the event and stored its byte.
    QTimer::singleShot(0, this, [this, mergeKey] { commit_(mergeKey); });
    return false;
}

} // namespace varnock
