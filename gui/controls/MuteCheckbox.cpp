#include "gui/controls/MuteCheckbox.h"

#include "core/midi/RequestData.h"

namespace varnock {

MuteCheckbox::MuteCheckbox(QWidget* parent, int id, const QString& text, MidiLink& link,
                           SynthAddress address, std::uint8_t* byte, int bit)
    : QCheckBox(text, parent), link_(link), address_(address), byte_(byte), bit_(bit) {
    setObjectName(QString::number(id));
    if (text.isEmpty()) {
        // Ticked while the bit is set: the partial sounds.
        setAccessibleName(QStringLiteral("Partial %1 sounds").arg(bit + 1));
        setToolTip(accessibleName());
    }
    connect(this, &QCheckBox::clicked, this, &MuteCheckbox::Clicked);
    Refresh();
}

void MuteCheckbox::Refresh() {
    setChecked((*byte_ >> bit_) & 1);
}

void MuteCheckbox::Clicked() {
    *byte_ ^= static_cast<std::uint8_t>(1u << bit_);
    SendByte(link_, address_, *byte_);
    // The tick follows the byte, not Qt's own toggle.
    Refresh();
}

} // namespace varnock
