/*
 * Tracks when each long message would have left a MIDI cable, so that Release can hold its header
 * back until then.
 */
#include "core/midi/WirePacer.h"

#include <algorithm>

#include "core/midi/MidiSystem.h"

namespace varnock {

void WirePacer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        playingUntil_.clear();
    }
}

void WirePacer::Sent(const MidiHeader* header, std::size_t bytes) {
    if (!enabled_) {
        return;
    }
    const std::int64_t now = clock_.Microseconds();
    // A message starts when the wire is free, or now if it is idle. Two of 10 bytes, 3200 us each,
    // sent together at 1000 end at 4200 and 7400.
    wireFreeAt_ = std::max(now, wireFreeAt_) + WireTimeUs(bytes);
    playingUntil_[header] = wireFreeAt_;
}

int WirePacer::Release(const MidiHeader* header) {
    const auto it = playingUntil_.find(header);
    if (it == playingUntil_.end()) {
        return MidiError::kNoError;
    }
    if (clock_.Microseconds() < it->second) {
        return MidiError::kStillPlaying;
    }
    playingUntil_.erase(it);
    return MidiError::kNoError;
}

void WirePacer::Forget() {
    playingUntil_.clear();
}

} // namespace varnock
