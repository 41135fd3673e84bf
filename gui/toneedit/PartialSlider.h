#pragma once

#include "gui/controls/ParamSlider.h"

namespace varnock {

// A tone editor slider for one partial: after each notification it tells the
// tone edit window, so that the window can redraw the graph and follow linked
// partials.
class PartialSlider : public ParamSlider {
    Q_OBJECT

  public:
    PartialSlider(QWidget* parent, int id, MidiLink& link, SynthAddress address, std::uint8_t* byte,
                  const Range& range, ValueStatic* display, int partial);

  signals:
    // After the slider stored and sent b.
    void Moved(int partial, std::uint8_t b);

  protected:
    void Scrolled() override;

  private:
    int partial_;
};

} // namespace varnock
