#pragma once

#include <cstdint>
#include <vector>

#include "core/sound/SoundEngine.h"
#include "core/sound/SoundImage.h"

namespace varnock::testing {

constexpr double kRate = 48000.0;

// One square partial at the key's own pitch, filter open, envelope at full
// level at once, no modulation; the other three partials are muted.
ToneRecord PlainTone();
// Multi-Timbral: every part plays PlainTone on its own channel (part q on
// channel q) at full volume, centred, no reverb; part 1 reserves all 32
// partials, the others none.
SoundImage PlainImage();

// An engine and the image it plays, with the messages a keyboard sends.
struct Player {
    SoundImage image = PlainImage();
    SoundEngine engine{kRate};

    void NoteOn(int key, int velocity = 100, int channel = 0);
    void NoteOff(int key, int channel = 0);
    void Send(std::vector<std::uint8_t> message);
    // Renders in blocks of 256 frames; returns the left channel.
    std::vector<float> Render(double seconds);
    // The right channel of the last Render.
    std::vector<float> right;
};

} // namespace varnock::testing
