#include "gui/controls/ParamSlider.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include "core/midi/RequestData.h"
#include "gui/controls/ControlWords.h"
#include "gui/controls/ValueStatic.h"
#include "gui/widgets/FocusMark.h"

namespace varnock {

ParamSlider::ParamSlider(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                         std::uint8_t* byte, const Range& range, ValueStatic* display,
                         Qt::Orientation orientation)
    : QScrollBar(orientation, parent), link_(link), address_(address), byte_(byte), range_(range),
      display_(display) {
    setObjectName(QString::number(id));
    // Qt's own menu would move the thumb with setValue, which no notification follows.
    setContextMenuPolicy(Qt::NoContextMenu);
    // A click takes the focus too, so the arrows then move this slider.
    setFocusPolicy(Qt::StrongFocus);
    // Qt's scroll bars turn the keys for a view (Right moves the page left);
    // here Right, Up and Page Up move the thumb right or up, End to the far end.
    setInvertedControls(orientation == Qt::Vertical);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != SliderNoAction) {
            Notified();
        }
    });
    connect(this, &QAbstractSlider::sliderReleased, this, &ParamSlider::Notified);
    SetUp();
}

void ParamSlider::SetUp() {
    setRange(0, Span());
    setSingleStep(range_.lineStep);
    setPageStep(range_.pageStep);
    Refresh();
}

void ParamSlider::Refresh() {
    ShowPosition();
    NameControl(this, address_, byte_);
    if (display_) {
        display_->Refresh();
    }
}

void ParamSlider::ShowPosition() {
    // setValue clamps a byte beyond the range to the end that means "largest".
    setValue(range_.inverted ? Span() - *byte_ : *byte_);
}

void ParamSlider::Reconfigure(SynthAddress newAddress, std::uint8_t* newByte, const Range& r) {
    address_ = newAddress;
    byte_ = newByte;
    range_ = r;
    SetUp();
}

void ParamSlider::Rebind(SynthAddress newAddress, std::uint8_t* newByte, ValueStatic* newDisplay) {
    address_ = newAddress;
    byte_ = newByte;
    display_ = newDisplay;
    SetUp();
}

void ParamSlider::SetStoredValue(std::uint8_t b) {
    setValue(b);
    *byte_ = b;
    SendByte(link_, address_, b);
    NameControl(this, address_, byte_);
    if (display_) {
        display_->Refresh();
    }
}

void ParamSlider::Notified() {
    // The base has already moved the position for this action.
    const int position = sliderPosition();
    *byte_ = static_cast<std::uint8_t>(range_.inverted ? Span() - position : position);
    SendByte(link_, address_, *byte_);
    if (display_) {
        display_->Refresh();
    }
    NameControl(this, address_, byte_);
    ShowTipAtThumb();
    Scrolled();
}

// The value follows the thumb while it moves, for sliders that show no text.
void ParamSlider::ShowTipAtThumb() {
    if (!isVisible() || toolTip().isEmpty()) {
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    QToolTip::showText(mapToGlobal(thumb.center()), toolTip(), this);
}

void ParamSlider::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (hasFocus()) {
        MarkFocus(*this);
    }
}

} // namespace varnock
