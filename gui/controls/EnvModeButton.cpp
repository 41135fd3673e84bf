/*
 * A button that shows one byte of a record as a word and flips it on a click, sending the new
 * value over the link.
 */
#include "gui/controls/EnvModeButton.h"

#include "core/midi/RequestData.h"
#include "core/synth/WordLists.h"
#include "gui/controls/ControlWords.h"

namespace varnock {

// The button keeps the byte pointer without owning it; it must not be null, as Refresh reads it
// here already, and must outlive the button's use.
EnvModeButton::EnvModeButton(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                             std::uint8_t* byte)
    : QPushButton(parent), link_(link), address_(address), byte_(byte) {
    setObjectName(QString::number(id));
    connect(this, &QPushButton::clicked, this, &EnvModeButton::Clicked);
    Refresh();
}

void EnvModeButton::Refresh() {
    NameControl(this, address_, byte_);
    const std::string_view name = Word(WordList::EnvMode, *byte_);
    // A string_view need not end in a zero byte, so the length is passed along.
    setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void EnvModeButton::Clicked() {
    *byte_ ^= 1;
    // Only the lowest bit was flipped, 0 to 1 or 1 to 0; the byte changes first, so that what is
    // sent and what Refresh shows agree.
    SendByte(link_, address_, *byte_);
    Refresh();
}

} // namespace varnock
