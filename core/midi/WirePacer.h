#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "core/midi/Clock.h"
#include "core/porthub/MidiPorts.h"

namespace varnock {

constexpr std::uint32_t kMidiBaud = 31250;
constexpr std::uint32_t kBitsPerMidiByte = 10;

// Microseconds a message of bytes takes on a MIDI cable.
constexpr std::int64_t WireTimeUs(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes) * kBitsPerMidiByte * 1'000'000 / kMidiBaud;
}

// Makes a MidiSystem's output behave like a cable: a message counts as
// playing until its exact wire time has passed after the one before it. Drivers
// that hand bytes over faster than a cable would use it for ReleaseLong.
class WirePacer {
  public:
    explicit WirePacer(Clock& clock) : clock_(clock) {}

    // Off: every message is played the moment it is sent (tests, benchmarks).
    void SetEnabled(bool enabled);
    void Sent(const MidiHeader* header, std::size_t bytes);
    // MidiError::kStillPlaying while header is on the wire, else 0.
    int Release(const MidiHeader* header);
    void Forget();

  private:
    Clock& clock_;
    bool enabled_ = true;
    std::int64_t wireFreeAt_ = 0;
    std::map<const MidiHeader*, std::int64_t> playingUntil_;
};

} // namespace varnock
