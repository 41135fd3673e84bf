#pragma once

#include <QScrollBar>

#include <cstdint>

#include "core/synth/SynthAddress.h"

namespace varnock {

struct MidiLink;
class ValueStatic;

// A scroll bar bound to one byte of SynthMemory and that byte's address.
// The byte holds 0 to maximum - minimum; minimum only offsets the text.
// Every scroll notification, also one that leaves the position where it was
// and every step of a thumb drag (and its release once more), stores the
// byte, sends it as one DT1 and then refreshes the value text. Nothing is
// coalesced. Taking a position from the byte (Refresh, set-up) sends nothing.
// Its accessible name is the byte's parameter, its tooltip the parameter and
// its value, shown beside the thumb while the user moves it.
class ParamSlider : public QScrollBar {
    Q_OBJECT

  public:
    struct Range {
        int minimum;
        int maximum;
        int lineStep;
        int pageStep;
        bool inverted = false;
    };

    ParamSlider(QWidget* parent, int id, MidiLink& link, SynthAddress address, std::uint8_t* byte,
                const Range& range, ValueStatic* display = nullptr,
                Qt::Orientation orientation = Qt::Horizontal);

    void Refresh();
    // Display is left alone: its owner re-points it.
    void Reconfigure(SynthAddress newAddress, std::uint8_t* newByte, const Range& range);
    // Range, steps and inversion stay.
    void Rebind(SynthAddress newAddress, std::uint8_t* newByte, ValueStatic* newDisplay);
    // For non-inverted sliders moved on behalf of another one.
    void SetStoredValue(std::uint8_t b);

    SynthAddress Address() const { return address_; }
    const std::uint8_t* Byte() const { return byte_; }
    ValueStatic* Display() const { return display_; }

  protected:
    // Runs after each notification has stored, sent and refreshed.
    virtual void Scrolled() {}
    // The style draws no focus on a scroll bar; the mark is drawn over it.
    void paintEvent(QPaintEvent* event) override;

  private:
    void SetUp();
    void ShowPosition();
    void Notified();
    void ShowTipAtThumb();
    int Span() const { return range_.maximum - range_.minimum; }

    MidiLink& link_;
    SynthAddress address_;
    std::uint8_t* byte_;
    Range range_;
    ValueStatic* display_;
};

} // namespace varnock
