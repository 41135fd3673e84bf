/*
 * A scroll bar bound to one parameter byte. A user's move ends in Notified, which stores the byte,
 * sends it, refreshes the display and then calls Scrolled for subclasses. Changes made by the
 * program use setValue, which raises no action and so does not reach Notified.
 */
#include "gui/kit/ParamSlider.h"

#include "gui/kit/ValueStatic.h"
#include "core/midi/RequestData.h"

namespace varnock {

ParamSlider::ParamSlider(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                         std::uint8_t* byte, const Range& range, ValueStatic* display,
                         Qt::Orientation orientation)
    : QScrollBar(orientation, parent), link(link), address(address), byte(byte), range(range),
      display(display) {
    setObjectName(QString::number(id));
    // Qt's own menu would move the thumb with setValue, which no notification follows.
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != SliderNoAction)
            Notified();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, &ParamSlider::Notified);
    SetUp();
}

void ParamSlider::SetUp() {
    // The range must be set before Refresh, because setValue clamps to the range in force.
    setRange(0, Span());
    setSingleStep(range.lineStep);
    setPageStep(range.pageStep);
    Refresh();
}

void ParamSlider::Refresh() {
    ShowPosition();
    if (display)
        display->Refresh();
}

// On an inverted slider with a Span() of 50, byte 10 shows at position 40, and Notified turns
// position 40 back into 10.
void ParamSlider::ShowPosition() {
    // setValue clamps a byte beyond the range to the end that means "largest".
    setValue(range.inverted ? Span() - *byte : *byte);
}

// The new binding must be complete before SetUp, which reads the byte through it.
void ParamSlider::Reconfigure(SynthAddress newAddress, std::uint8_t* newByte, const Range& r) {
    address = newAddress;
    byte = newByte;
    range = r;
    SetUp();
}

void ParamSlider::Rebind(SynthAddress newAddress, std::uint8_t* newByte, ValueStatic* newDisplay) {
    address = newAddress;
    byte = newByte;
    display = newDisplay;
    SetUp();
}

// Stores and sends like Notified but leaves out Scrolled, so a subclass does not report this
// change as a move.
void ParamSlider::SetStoredValue(std::uint8_t b) {
    setValue(b);
    *byte = b;
    SendByte(link, address, b);
    if (display)
        display->Refresh();
}

void ParamSlider::Notified() {
    // The base has already moved the position for this action.
    const int position = sliderPosition();
    *byte = static_cast<std::uint8_t>(range.inverted ? Span() - position : position);
    SendByte(link, address, *byte);
    if (display)
        display->Refresh();
    Scrolled();
}

} // namespace varnock
