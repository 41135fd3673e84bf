/*
 * Edits a fixed-length name in place. Each text change is padded with spaces, sent, and then
 * stored in the name's bytes. While the field has the focus keyboardEnabled is off, and the value
 * saved on entry comes back when the focus leaves.
 */
#include "gui/kit/NameEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>

#include "gui/kit/ProgramState.h"
#include "core/midi/RequestData.h"

namespace varnock {

namespace {

// A DT1 data byte must stay below 0x80, and the instrument shows ASCII only.
const QRegularExpression kPrintableAscii(QStringLiteral("[\\x20-\\x7E]*"));

} // namespace

NameEdit::NameEdit(QWidget* parent, int id, MidiLink& link, ProgramState& state,
                   SynthAddress address, std::uint8_t* name, int length)
    : QLineEdit(parent), link(link), state(state), address(address), name(name), length(length),
      buffer(static_cast<std::size_t>(length)) {
    setObjectName(QString::number(id));
    setMaxLength(length);
    // Typed text stays ASCII, so each character becomes exactly one byte in TextChanged.
    setValidator(new QRegularExpressionValidator(kPrintableAscii, this));
    connect(this, &QLineEdit::textChanged, this, &NameEdit::TextChanged);
    Refresh();
}

// Qt no longer reaches focusOutEvent once destruction has begun.
NameEdit::~NameEdit() {
    if (hasFocus())
        state.keyboardEnabled = state.savedKeyboardEnabled;
}

void NameEdit::Refresh() {
    // Trailing spaces are padding and are not shown: "Piano" in a 10-byte name shows 5 characters,
    // and a name of spaces alone shows as empty.
    int shown = length;
    while (shown > 0 && name[shown - 1] == ' ')
        --shown;
    {
        // setText keeps quiet when the text is unchanged; the send must not depend on that.
        const QSignalBlocker quiet(this);
        setText(QString::fromLatin1(reinterpret_cast<const char*>(name), shown));
    }
    // With the signal blocked above, this call makes each Refresh send exactly once, the one in
    // the constructor included.
    TextChanged();
}

void NameEdit::TextChanged() {
    // The cut to length keeps the copy below inside buffer.
    const QByteArray typed = text().toLatin1().left(length);
    std::fill(buffer.begin(), buffer.end(), static_cast<std::uint8_t>(' '));
    std::copy(typed.begin(), typed.end(), buffer.begin());
    SendData(link, address, buffer.data(), length);
    std::copy(buffer.begin(), buffer.end(), name);
}

void NameEdit::focusInEvent(QFocusEvent* event) {
    // Saved before it is cleared, or focusOutEvent would restore false.
    state.savedKeyboardEnabled = state.keyboardEnabled;
    state.keyboardEnabled = false;
    QLineEdit::focusInEvent(event);
}

void NameEdit::focusOutEvent(QFocusEvent* event) {
    state.keyboardEnabled = state.savedKeyboardEnabled;
    QLineEdit::focusOutEvent(event);
}

void NameEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter moves the focus forward even with Shift held; Tab with Shift goes back.
    if (event->key() == Qt::Key_Tab || enter)
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier) || enter);
    else if (event->key() == Qt::Key_Backtab)
        focusNextPrevChild(false);
    else
        QLineEdit::keyPressEvent(event);
}

} // namespace varnock
