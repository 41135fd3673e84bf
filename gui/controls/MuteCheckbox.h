#pragma once

#include <QCheckBox>

#include <cstdint>

#include "core/synth/SynthAddress.h"

namespace varnock {

struct MidiLink;

// A check box for one bit of a byte (a partial's mute bit): a click flips the
// bit in SynthMemory and sends the whole byte.
class MuteCheckbox : public QCheckBox {
    Q_OBJECT

  public:
    MuteCheckbox(QWidget* parent, int id, const QString& text, MidiLink& link, SynthAddress address,
                 std::uint8_t* byte, int bit);

    void Refresh();

  private:
    void Clicked();

    MidiLink& link_;
    SynthAddress address_;
    std::uint8_t* byte_;
    int bit_;
};

} // namespace varnock
