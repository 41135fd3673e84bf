#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include "drivers/audio/LiveSound.h"

namespace varnock {

class MidiSettings;
class VirtualD10Device;

// The built-in instrument's sound as the settings' [VirtualD10] Audio key
// chooses it (desktop unless set), opened anew when Setup changes it.
class BuiltInSound {
  public:
    BuiltInSound(VirtualD10Device& device, const MidiSettings& settings);

    // Reads the setting again and opens that output.
    void Reopen();
    // After a change made beside the MIDI (the panel's mode buttons).
    void Refresh();
    // Looks again, at most once a second, for the JACK server the sound lost.
    void Refind();
    // What the front panel says about the sound.
    QString PanelText() const;

  private:
    VirtualD10Device& device_;
    const MidiSettings& settings_;
    std::optional<LiveSound> sound_;
    std::chrono::steady_clock::time_point lastLook_{};
};

} // namespace varnock
