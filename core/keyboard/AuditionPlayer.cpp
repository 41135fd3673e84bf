/*
 * Plays a list of timed notes as a sorted queue of note-on and note-off events. Polling sends
 * those that have come due and moves next_ forward, while sounding_ records the keys still owed a
 * note-off, so that stopping can end them early. Time passes only through the caller's polls.
 */
#include "core/keyboard/AuditionPlayer.h"

#include <algorithm>

#include "core/midi/MidiLink.h"

namespace varnock {

namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;

// Times wrap with the millisecond counter.
bool Due(std::uint32_t atMs, std::uint32_t nowMs) {
    // The signed difference survives the wrap: an event at 0xFFFFFFF0 is 21 ms past due at 5. It
    // holds for times less than 2^31 ms apart.
    return static_cast<std::int32_t>(nowMs - atMs) >= 0;
}

} // namespace

AuditionPlayer::~AuditionPlayer() {
    Stop();
}

void AuditionPlayer::Play(int channel, const std::vector<AuditionNote>& notes,
                          std::uint32_t nowMs) {
    // Must come before channel_ changes, as the note-offs go out on the channel stored there.
    Stop();
    channel_ = channel & 0x0F;
    for (const AuditionNote& note : notes) {
        const auto start = nowMs + static_cast<std::uint32_t>(note.startMs);
        events_.push_back({start, true, note.key, note.velocity});
        events_.push_back({start + static_cast<std::uint32_t>(note.lengthMs), false, note.key, 0});
    }
    // Compares times relative to nowMs, so events beyond a counter wrap still sort last. With ends
    // first, a repeated key is not cut off by the previous note's end.
    std::stable_sort(events_.begin(), events_.end(), [nowMs](const Event& a, const Event& b) {
        const std::uint32_t atA = a.atMs - nowMs;
        const std::uint32_t atB = b.atMs - nowMs;
        return atA != atB ? atA < atB : (!a.on && b.on);
    });
    Poll(nowMs);
}

void AuditionPlayer::Poll(std::uint32_t nowMs) {
    while (next_ < events_.size() && Due(events_[next_].atMs, nowMs)) {
        Send(events_[next_++]);
    }
}

void AuditionPlayer::Stop() {
    // A copy, because Send erases from sounding_ during the loop.
    const std::vector<int> sounding = sounding_;
    for (int key : sounding) {
        Send({0, false, key, 0});
    }
    events_.clear();
    next_ = 0;
}

std::optional<std::uint32_t> AuditionPlayer::NextDueMs() const {
    if (!Playing()) {
        return std::nullopt;
    }
    return events_[next_].atMs;
}

void AuditionPlayer::Send(const Event& event) {
    if (event.on) {
        sounding_.push_back(event.key);
    } else {
        const auto found = std::find(sounding_.begin(), sounding_.end(), event.key);
        if (found == sounding_.end()) {
            return;
        }
        // Removes one entry only, so a key started twice gets two note-offs.
        sounding_.erase(found);
    }
    const std::uint8_t status =
        (event.on ? kNoteOn : kNoteOff) | static_cast<std::uint8_t>(channel_);
    // Status goes in the lowest byte: key 60 at velocity 100 on channel 0 gives 0x643C90.
    SendShort(link_, static_cast<std::uint32_t>(status) |
                         static_cast<std::uint32_t>(event.key) << 8 |
                         static_cast<std::uint32_t>(event.velocity) << 16);
}

} // namespace varnock
