#pragma once

#include <QPushButton>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

struct MidiLink;

// Names a partial's wave: the PCM wave, or the synthesizer waveform. A click
// on a synthesizer partial flips the waveform bit (the bank bit stays) and
// sends partial byte 4; on a PCM partial it asks the tone edit window for the
// wave choice, which re-captions the buttons.
class WaveOrPcmButton : public QPushButton {
    Q_OBJECT

  public:
    WaveOrPcmButton(QWidget* parent, int id, MidiLink& link, SynthAddress address, ToneRecord& tone,
                    int partial);

    void Refresh();

  signals:
    // A click on a PCM partial; the caption is refreshed when it returns.
    void PcmWaveWanted(int partial);

  private:
    void Clicked();

    MidiLink& link_;
    SynthAddress address_;
    ToneRecord& tone_;
    int partial_;
};

} // namespace varnock
