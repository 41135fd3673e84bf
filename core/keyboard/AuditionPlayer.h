#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/keyboard/AuditionPhrase.h"

namespace varnock {

struct MidiLink;

// Plays an audition's notes on one channel as time passes: Play sends what
// starts at once, Poll what has come due since. Every note-on it sent gets
// its note-off: when it is due, when a new audition starts, on Stop and when
// the player goes. Where a note ends as another begins, the end goes first.
class AuditionPlayer {
  public:
    explicit AuditionPlayer(const MidiLink& link) : link_(link) {}
    ~AuditionPlayer();
    AuditionPlayer(const AuditionPlayer&) = delete;
    AuditionPlayer& operator=(const AuditionPlayer&) = delete;

    void Play(int channel, const std::vector<AuditionNote>& notes, std::uint32_t nowMs);
    void Poll(std::uint32_t nowMs);
    // Ends every sounding note at once and drops what was still to come.
    void Stop();
    bool Playing() const { return next_ < events_.size(); }
    // When Poll next has something to send.
    std::optional<std::uint32_t> NextDueMs() const;

  private:
    struct Event {
        std::uint32_t atMs;
        bool on;
        int key;
        int velocity;
    };

    void Send(const Event& event);

    const MidiLink& link_;
    int channel_ = 0;
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::vector<int> sounding_; // keys, once per note-on not yet ended
};

} // namespace varnock
