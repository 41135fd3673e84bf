#include "gui/app/GestureCommitter.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace varnock {

GestureCommitter::GestureCommitter(QObject* parent, std::function<bool(QWidget*)> within,
                                   CommitFunction commit)
    : QObject(parent), within_(std::move(within)), commit_(std::move(commit)) {}

namespace {

// A combo box's list pops up in a window of its own, which the combo owns.
QWidget* PopupOwner(QWidget* widget) {
    QWidget* window = widget->window();
    return window->windowType() == Qt::Popup && window->parentWidget() ? window->parentWidget()
                                                                       : widget;
}

} // namespace

// At once, before any event of the editor its closing sets off commits the
// dialog's changes under another name.
void GestureCommitter::DialogClosed(QObject* watched) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && dialog->parentWidget() && within_(dialog->parentWidget())) {
        commit_(dialog->windowTitle(), {});
    }
}

bool GestureCommitter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        DialogClosed(watched);
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget) {
        widget = PopupOwner(widget);
    }
    if (!widget || !within_(widget)) {
        return false;
    }
    // Typing a name is one gesture until Enter or the focus leaves.
    const bool typing = qobject_cast<QLineEdit*>(widget) != nullptr;
    QString mergeKey;
    switch (event->type()) {
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() ||
            (typing && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) {
            return false;
        }
        mergeKey = typing ? QString() : QString::number(reinterpret_cast<quintptr>(widget), 16);
        break;
    }
    case QEvent::Wheel:
        mergeKey = QString::number(reinterpret_cast<quintptr>(widget), 16);
        break;
    case QEvent::MouseButtonRelease:
        if (typing) {
            return false;
        }
        break;
    case QEvent::FocusOut:
        break;
    default:
        return false;
    }
    // After the control has handled the event and stored its byte.
    QTimer::singleShot(0, this, [this, mergeKey] { commit_({}, mergeKey); });
    return false;
}

} // namespace varnock
