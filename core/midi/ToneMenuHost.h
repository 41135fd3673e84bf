#pragma once

#include "core/synth/SynthMode.h"

namespace varnock {

// The main window as the mode test sees it: puts the "&Tone" menu of mode
// ("TONE_MULTI" or "TONE_PERF") in place and enables "&Select Timbre..."
// only in Multi-Timbral mode.
class ToneMenuHost {
  public:
    virtual ~ToneMenuHost() = default;
    virtual void SetToneMenu(SynthMode mode) = 0;
};

} // namespace varnock
