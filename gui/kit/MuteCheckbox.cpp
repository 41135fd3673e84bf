/*
 * Ties a check box to one bit of a byte it shares with its owner, and sends the whole byte on a
 * click.
 */
#include "gui/kit/MuteCheckbox.h"

#include "core/midi/RequestData.h"

namespace varnock {

MuteCheckbox::MuteCheckbox(QWidget* parent, int id, const QString& text, MidiLink& link,
                           SynthAddress address, std::uint8_t* byte, int bit)
    : QCheckBox(text, parent), link(link), address(address), byte(byte), bit(bit) {
    setObjectName(QString::number(id));
    connect(this, &QCheckBox::clicked, this, &MuteCheckbox::Clicked);
    Refresh();
}

void MuteCheckbox::Refresh() {
    setChecked((*byte >> bit) & 1);
}

// With bit 2, a byte of 0x05 becomes 0x01; the other bits go out as stored.
void MuteCheckbox::Clicked() {
    *byte ^= static_cast<std::uint8_t>(1u << bit);
    SendByte(link, address, *byte);
    // The tick follows the byte, not Qt's own toggle.
    Refresh();
}

} // namespace varnock
