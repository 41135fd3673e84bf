/*
 * Keeps a line edit and a fixed-length stored name in step. A text change runs TextChanged, which
 * pads the text, sends it and copies it into the stored name. Refresh goes the other way, from the
 * name to the text, and then calls TextChanged itself unless the name counts as unread. The focus
 * handlers hold suspension_ from the moment the focus arrives until it is lost for good.
 */
#include "gui/controls/NameEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>

#include "core/midi/RequestData.h"
#include "gui/controls/ControlWords.h"
#include "gui/state/ProgramState.h"

namespace varnock {

namespace {

// A DT1 data byte must stay below 0x80, and the instrument shows ASCII only.
const QRegularExpression kPrintableAscii(QStringLiteral("[\\x20-\\x7E]*"));

} // namespace

NameEdit::NameEdit(QWidget* parent, int id, MidiLink& link, ProgramState& state,
                   SynthAddress address, std::uint8_t* name, int length,
                   std::function<bool()> unread)
    : QLineEdit(parent), link_(link), state_(state), address_(address), name_(name),
      length_(length), unread_(std::move(unread)), buffer_(static_cast<std::size_t>(length)) {
    setObjectName(QString::number(id));
    setMaxLength(length);
    setValidator(new QRegularExpressionValidator(kPrintableAscii, this));
    connect(this, &QLineEdit::textChanged, this, &NameEdit::TextChanged);
    Refresh();
}

void NameEdit::Refresh() {
    NameControl(this, address_, name_, static_cast<std::size_t>(length_));
    int shown = length_;
    // A name of 10 holding "AB" and eight spaces stops at 2; one of spaces alone stops at 0 and
    // shows an empty field.
    while (shown > 0 && name_[shown - 1] == ' ') {
        --shown;
    }
    {
        // setText keeps quiet when the text is unchanged; the send must not depend on that.
        const QSignalBlocker quiet(this);
        setText(QString::fromLatin1(reinterpret_cast<const char*>(name_), shown));
    }
    // Without an unread_ callback the name counts as read and is sent.
    if (!unread_ || !unread_()) {
        TextChanged();
    }
}

void NameEdit::TextChanged() {
    // left caps the bytes at the size of buffer_, so the copy below cannot run past it; a shorter
    // text leaves the fill's spaces behind it.
    const QByteArray typed = text().toLatin1().left(length_);
    std::fill(buffer_.begin(), buffer_.end(), static_cast<std::uint8_t>(' '));
    std::copy(typed.begin(), typed.end(), buffer_.begin());
    SendData(link_, address_, buffer_.data(), length_);
    std::copy(buffer_.begin(), buffer_.end(), name_);
    NameControl(this, address_, name_, static_cast<std::size_t>(length_));
}

// The focus may have moved on while the window was inactive, unseen here.
bool NameEdit::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && window()->focusWidget() != this) {
        suspension_.reset();
    }
    return QLineEdit::event(event);
}

void NameEdit::focusInEvent(QFocusEvent* event) {
    // After a pop-up or an inactive window the old suspension is still held, and it simply goes
    // on.
    if (!suspension_) {
        suspension_.emplace(state_.keyboardEnabled);
    }
    QLineEdit::focusInEvent(event);
}

// Deactivation and pop-ups hand the focus back when they end.
void NameEdit::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        suspension_.reset();
    }
    QLineEdit::focusOutEvent(event);
}

void NameEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Tab || enter) {
        // Shift turns Tab backwards but not Enter, which moves on either way.
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier) || enter);
    } else if (event->key() == Qt::Key_Backtab) {
        focusNextPrevChild(false);
    } else {
        QLineEdit::keyPressEvent(event);
    }
}

} // namespace varnock
