/*
 * Turns an audition setting into a flat list of timed notes. A single note and a chord start at 0,
 * while a written phrase is parsed into steps laid end to end. The channel is looked up separately
 * from the part mapping.
 */
#include "core/keyboard/AuditionPhrase.h"

#include <algorithm>
#include <cmath>

#include "core/midi/MidiLink.h"
#include "core/sound/Phrase.h"
#include "core/synth/MemoryMap.h"

namespace varnock {

namespace {

constexpr int kMinNoteMs = 10;
constexpr int kMaxMidiValue = 127;
// A major triad: the root, the third and the fifth.
constexpr int kChordSteps[] = {0, 4, 7};

int ClampMs(double ms) {
    return static_cast<int>(std::clamp(std::lround(ms), long{kMinNoteMs}, long{kMaxAuditionMs}));
}

AuditionNote Note(const AuditionPhrase& phrase, int key, int startMs, int lengthMs) {
    // Velocity stays at 1 or more because MIDI reads a note-on with velocity 0 as a note-off.
    return {std::clamp(key, 0, kMaxMidiValue), std::clamp(phrase.velocity, 1, kMaxMidiValue),
            startMs, ClampMs(lengthMs)};
}

} // namespace

std::optional<std::vector<AuditionNote>> AuditionNotes(const AuditionPhrase& phrase,
                                                       std::string& error) {
    std::vector<AuditionNote> notes;
    switch (phrase.kind) {
    case AuditionKind::Note:
        notes.push_back(Note(phrase, phrase.key, 0, phrase.lengthMs));
        break;
    case AuditionKind::Chord:
        for (int step : kChordSteps) {
            // Near the top of the range clamped keys can coincide: root 125 gives 125, 127, 127.
            notes.push_back(Note(phrase, phrase.key + step, 0, phrase.lengthMs));
        }
        break;
    case AuditionKind::Phrase: {
        const auto parsed = ParsePhrase(phrase.phrase, error);
        if (!parsed) {
            return std::nullopt;
        }
        int startMs = 0;
        for (const PhraseStep& step : *parsed) {
            int longest = 0;
            for (const PhraseNote& note : step) {
                const int lengthMs = ClampMs(note.seconds * 1000.0);
                notes.push_back(Note(phrase, note.key, startMs, lengthMs));
                // The longest note of a step decides when the next begins: the default phrase
                // starts its notes at 0, 250, 500 and 750 ms.
                longest = std::max(longest, lengthMs);
            }
            // Steps past the limit all start at kMaxAuditionMs, so the last note ends by twice
            // that.
            startMs = std::min(startMs + longest, kMaxAuditionMs);
        }
        break;
    }
    }
    return notes;
}

int AuditionChannel(const MidiLink& link, int n) {
    return link.partChannels[static_cast<std::size_t>(std::clamp(n, 0, kPartCount - 1))] & 0x0F;
}

} // namespace varnock
