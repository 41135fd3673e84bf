#pragma once

#include "gui/kit/ParamSlider.h"

namespace varnock {

// A tone editor slider for one partial: after each notification the tone edit
// window hears of it, so that it can redraw the graph and follow linked partials.
class PartialSlider : public ParamSlider {
    Q_OBJECT

  public:
    PartialSlider(QWidget* parent, int id, MidiLink& link, SynthAddress address, std::uint8_t* byte,
                  const Range& range, ValueStatic* display, int partial);

  protected:
    void Scrolled() override;

  private:
    int partial_;
};

} // namespace varnock
