#include "core/midi/WirePacer.h"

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
    const std::uint32_t now = clock_.Milliseconds();
    const std::uint32_t start = TickReached(now, wireFreeAt_) ? now : wireFreeAt_;
    wireFreeAt_ = start + WireTimeMs(bytes);
    playingUntil_[header] = wireFreeAt_;
}

int WirePacer::Release(const MidiHeader* header) {
    const auto it = playingUntil_.find(header);
    if (it == playingUntil_.end()) {
        return MidiError::kNoError;
    }
    if (!TickReached(clock_.Milliseconds(), it->second)) {
        return MidiError::kStillPlaying;
    }
    playingUntil_.erase(it);
    return MidiError::kNoError;
}

void WirePacer::Forget() {
    playingUntil_.clear();
}

} // namespace varnock
