/*
 * Captions a button with a partial's wave, read afresh from the tone record, and on a click either
 * flips the waveform in place and sends it or signals that a PCM wave is wanted; on both paths the
 * caption is then read again.
 */
#include "gui/toneedit/WaveOrPcmButton.h"

#include "core/midi/RequestData.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {

WaveOrPcmButton::WaveOrPcmButton(QWidget* parent, int id, MidiLink& link, SynthAddress address,
                                 ToneRecord& tone, int partial)
    : QPushButton(parent), link_(link), address_(address), tone_(tone), partial_(partial) {
    setObjectName(QString::number(id));
    connect(this, &QPushButton::clicked, this, &WaveOrPcmButton::Clicked);
    Refresh();
}

void WaveOrPcmButton::Refresh() {
    const std::string_view caption = WaveformCaption(tone_, partial_);
    setText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    // The caption is the wave alone; four of them stand side by side.
    setAccessibleName(QStringLiteral("Partial %1 wave: %2").arg(partial_ + 1).arg(text()));
    setToolTip(accessibleName());
}

void WaveOrPcmButton::Clicked() {
    if (IsPcmPartial(tone_, partial_)) {
        emit PcmWaveWanted(partial_);
    } else {
        std::uint8_t& waveform = Partial(tone_, partial_)[kPartialWaveform];
        // Toggles bit 0 alone: 2 becomes 3 and 3 becomes 2, so the other bits are stored and sent
        // unchanged.
        waveform ^= 1;
        SendByte(link_, address_, waveform);
    }
    Refresh();
}

} // namespace varnock
