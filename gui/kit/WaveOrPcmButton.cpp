/*
 * Captions a button with a partial's wave and changes that wave on a click. A PCM partial hands
 * the choice to the tone edit window; otherwise the click edits the tone record directly and sends
 * the byte.
 */
#include "gui/kit/WaveOrPcmButton.h"

#include "gui/kit/ToneEditHooks.h"
#include "core/midi/RequestData.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {

WaveOrPcmButton::WaveOrPcmButton(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                                 ToneRecord& tone, int partial)
    : QPushButton(parent), link(link), address(address), tone(tone), partial(partial) {
    setObjectName(QString::number(id));
    connect(this, &QPushButton::clicked, this, &WaveOrPcmButton::Clicked);
    Refresh();
}

void WaveOrPcmButton::Refresh() {
    const std::string_view caption = WaveformCaption(tone, partial);
    setText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
}

void WaveOrPcmButton::Clicked() {
    if (IsPcmPartial(tone, partial)) {
        if (ToneEditHooks* window = FindToneEditHooks(this)) {
            window->SelectPcmWave(this, partial);
            // Both pairs caption their buttons again after the choice, not just this one.
            window->StructureChanged(0, -1);
            window->StructureChanged(1, -1);
        }
    } else {
        // A reference into the record, so the flip below changes the tone itself. Only bit 0
        // turns: 2 becomes 3, and 3 becomes 2.
        std::uint8_t& waveform = Partial(tone, partial)[kPartialWaveform];
        waveform ^= 1;
        SendByte(link, address, waveform);
    }
    Refresh();
}

} // namespace varnock
