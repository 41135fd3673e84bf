#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "core/synth/ToneRecord.h"
#include "core/tone/EnvelopeShape.h"

namespace varnock {

// A graph of one envelope of a partial, drawn from the partial's bytes in
// SynthMemory at every paint: the filled shape, marker lines at the points
// and a dashed line where the key is released. It keeps no copy, so marking
// it for repainting is enough to show a change.
class EnvControl : public QWidget {
    Q_OBJECT

  public:
    EnvControl(QWidget* parent, int id, ConstPartialRecord partial);

    EnvelopeShape Shape() const { return MakeShape(partial_); }
    // The area under the curve, drawn from the palette's base and text.
    static QColor FillColour(const QPalette& palette);

  protected:
    virtual EnvelopeShape MakeShape(ConstPartialRecord bytes) const = 0;
    void paintEvent(QPaintEvent* event) override;

  private:
    ConstPartialRecord partial_;
};

class PitchEnvControl : public EnvControl {
    Q_OBJECT

  public:
    using EnvControl::EnvControl;

  protected:
    EnvelopeShape MakeShape(ConstPartialRecord bytes) const override;
};

class TvaEnvControl : public EnvControl {
    Q_OBJECT

  public:
    using EnvControl::EnvControl;

  protected:
    EnvelopeShape MakeShape(ConstPartialRecord bytes) const override;
};

class TvfEnvControl : public EnvControl {
    Q_OBJECT

  public:
    using EnvControl::EnvControl;

  protected:
    EnvelopeShape MakeShape(ConstPartialRecord bytes) const override;
};

} // namespace varnock
