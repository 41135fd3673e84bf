#pragma once

#include <QComboBox>

#include <cstdint>

#include "core/synth/SynthAddress.h"
#include "core/synth/WordLists.h"

namespace varnock {

struct MidiLink;

// A drop-down list that edits one byte by its index in a word list (key mode,
// reverb mode). Picking an entry stores and sends its index. A stored byte
// beyond the list selects nothing.
class ModeCombo : public QComboBox {
    Q_OBJECT

  public:
    ModeCombo(QWidget* parent, int id, MidiLink& link, SynthAddress address, std::uint8_t* byte,
              WordList words);

    void Refresh();

  private:
    void Picked(int index);

    MidiLink& link_;
    SynthAddress address_;
    std::uint8_t* byte_;
    WordList words_;
};

} // namespace varnock
