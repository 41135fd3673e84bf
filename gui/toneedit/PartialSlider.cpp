/*
 * Passes each scroll notification on as Moved, with the partial given at construction and the
 * byte's present value.
 */
#include "gui/toneedit/PartialSlider.h"

namespace varnock {

PartialSlider::PartialSlider(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                             std::uint8_t* byte, const Range& range, ValueStatic* display,
                             int partial)
    : ParamSlider(parent, id, link, address, byte, range, display), partial_(partial) {}

void PartialSlider::Scrolled() {
    emit Moved(partial_, *Byte());
}

} // namespace varnock
