#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#include "core/synth/SynthAddress.h"

class QWidget;

namespace varnock {

// A bound control in the musician's words: its accessible name is the
// parameter its bytes hold ("Partial 2, TVA-Env Time 1", "Master tune"),
// its tooltip the name and the value now ("Master tune: 441 Hz, step 69").
// count bytes from bytes lie at address.
QString ControlName(SynthAddress address);
QString ControlTip(SynthAddress address, const std::uint8_t* bytes, std::size_t count);
// Sets both on control; a control whose bytes no parameter names is left alone.
void NameControl(QWidget* control, SynthAddress address, const std::uint8_t* bytes,
                 std::size_t count = 1);

} // namespace varnock
