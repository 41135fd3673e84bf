#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

struct MidiLink;

// What every audition plays: one note, a major chord on that note, or a
// short phrase written as renders take it ("C4:0.25s E4,G4:0.5s").
enum class AuditionKind : int { Note = 0, Chord = 1, Phrase = 2 };

constexpr std::string_view kDefaultAuditionPhrase = "C4:0.25s E4:0.25s G4:0.25s C5:0.5s";
constexpr int kMaxAuditionMs = 10000;

struct AuditionPhrase {
    AuditionKind kind = AuditionKind::Note;
    int key = 60;
    int velocity = 100;
    int lengthMs = 800;
    std::string phrase{kDefaultAuditionPhrase};
};

// One note of an audition, from the audition's start.
struct AuditionNote {
    int key = 0;
    int velocity = 0;
    int startMs = 0;
    int lengthMs = 0;

    bool operator==(const AuditionNote&) const = default;
};

// The notes the phrase plays, keys and velocity clamped to MIDI's range and
// lengths to 10 ms-kMaxAuditionMs; nothing, with error set, for a phrase
// text that does not parse.
std::optional<std::vector<AuditionNote>> AuditionNotes(const AuditionPhrase& phrase,
                                                       std::string& error);

// The channel (0-15) an audition in tone temporary area n plays on: its
// part's channel as Setup maps it, where program changes go too.
int AuditionChannel(const MidiLink& link, int n);

} // namespace varnock
