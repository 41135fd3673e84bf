/*
 * Fills a drop-down from a word list and ties it to one stored byte: a pick writes the row number
 * to the byte, sends it, and then has the selection set again from that byte.
 */
#include "gui/controls/ModeCombo.h"

#include "core/midi/RequestData.h"
#include "gui/controls/ControlWords.h"

namespace varnock {

namespace {

QString ToQString(std::string_view word) {
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

} // namespace

ModeCombo::ModeCombo(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                     std::uint8_t* byte, WordList words)
    : QComboBox(parent), link_(link), address_(address), byte_(byte), words_(words) {
    setObjectName(QString::number(id));
    for (std::string_view word : Words(words)) {
        addItem(ToQString(word));
    }
    // activated fires only on a choice by the user, so setCurrentIndex in Refresh neither stores
    // nor sends anything.
    connect(this, &QComboBox::activated, this, &ModeCombo::Picked);
    Refresh();
}

void ModeCombo::Refresh() {
    NameControl(this, address_, byte_);
    const QString word = ToQString(Word(words_, *byte_));
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(word)) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

void ModeCombo::Picked(int index) {
    *byte_ = static_cast<std::uint8_t>(index);
    SendByte(link_, address_, *byte_);
    Refresh();
}

} // namespace varnock
