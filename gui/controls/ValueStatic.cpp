/*
 * Turns one stored byte into label text. The base class holds the pointer and does the refreshing,
 * while the subclasses supply Format, which hands the byte to a text function. Nothing watches the
 * byte, so whoever changes it has to call Refresh. KindStatic alone can change its format after
 * construction.
 */
#include "gui/controls/ValueStatic.h"

#include "core/tone/ValueFormat.h"

namespace varnock {

ValueStatic::ValueStatic(QWidget* parent, int id, const char* initialText)
    : QLabel(QString::fromLatin1(initialText), parent) {
    setObjectName(QString::number(id));
}

void ValueStatic::Refresh() {
    // With no byte bound the label keeps the text it has, at first the initial one.
    if (byte_) {
        setText(QString::fromStdString(Format(*byte_)));
    }
}

void ValueStatic::SetByte(const std::uint8_t* newByte) {
    byte_ = newByte;
    Refresh();
}

NumberStatic::NumberStatic(QWidget* parent, int id, int offset, const char* initialText)
    : ValueStatic(parent, id, initialText), offset_(offset) {}

std::string NumberStatic::Format(std::uint8_t b) const {
    return NumberText(b, offset_);
}

NoteStatic::NoteStatic(QWidget* parent, int id, int offset, const char* initialText)
    : ValueStatic(parent, id, initialText), offset_(offset) {}

std::string NoteStatic::Format(std::uint8_t b) const {
    return NoteText(b, offset_);
}

std::string OffOnStatic::Format(std::uint8_t b) const {
    return OffOnText(b);
}

std::string AssignModeStatic::Format(std::uint8_t b) const {
    return AssignModeText(b);
}

std::string TuneStatic::Format(std::uint8_t b) const {
    return TuneText(b);
}

std::string BiasPointStatic::Format(std::uint8_t b) const {
    return BiasPointText(b);
}

std::string KeyFollowStatic::Format(std::uint8_t b) const {
    return KeyFollowText(b);
}

KindStatic::KindStatic(QWidget* parent, int id, const char* initialText)
    : NumberStatic(parent, id, 0, initialText) {}

// Kind, offset and byte change together, so the next Refresh cannot format the new byte by the old
// parameter's rules.
void KindStatic::SetFormat(DisplayKind newKind, const std::uint8_t* newByte, int newOffset) {
    kind_ = newKind;
    offset_ = newOffset;
    Bind(newByte);
}

std::string KindStatic::Format(std::uint8_t b) const {
    return FormatValue(kind_, b, offset_);
}

// The new label belongs to parent, which deletes it; with a null parent the caller has to.
ValueStatic* MakeValueStatic(QWidget* parent, ValueText kind, int id, int offset,
                             const char* initialText) {
    switch (kind) {
    case ValueText::Number:
        return new NumberStatic(parent, id, offset, initialText);
    case ValueText::Note:
        return new NoteStatic(parent, id, offset, initialText);
    case ValueText::OffOn:
        return new OffOnStatic(parent, id, initialText);
    case ValueText::AssignMode:
        return new AssignModeStatic(parent, id, initialText);
    }
    // Reached only by a value outside the four kinds.
    return nullptr;
}

} // namespace varnock
