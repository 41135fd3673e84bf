#pragma once

#include <QPushButton>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

struct MidiLink;

// Names a partial's wave: the PCM wave, or the synthesizer waveform. A click
// on a synthesizer partial flips the waveform bit (the bank bit stays) and
// sends partial byte 4; on a PCM partial it runs the wave choice of the tone
// edit window, which re-captions the buttons.
class WaveOrPcmButton : public QPushButton {
    Q_OBJECT

  public:
    WaveOrPcmButton(QWidget* parent, int id, MidiLink& link, SynthAddress address, ToneRecord& tone,
                    int partial);

    void Refresh();

  private:
    void Clicked();

    MidiLink& link_;
    SynthAddress address_;
    ToneRecord& tone_;
    int partial_;
};

} // namespace varnock
