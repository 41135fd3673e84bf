#pragma once

#include <QPushButton>

#include <cstdint>

#include "core/synth/SynthAddress.h"

namespace varnock {

struct MidiLink;

// Names the envelope mode of a tone; a click switches it and sends it.
class EnvModeButton : public QPushButton {
    Q_OBJECT

  public:
    EnvModeButton(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                  std::uint8_t* byte);

    void Refresh();

  private:
    void Clicked();

    MidiLink& link_;
    SynthAddress address_;
    std::uint8_t* byte_;
};

} // namespace varnock
