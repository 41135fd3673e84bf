/*
 * Turns a stored parameter byte into the word shown for it. Words picks the list and Word indexes
 * it after a bounds check, so the order of the entries is what gives each byte its meaning. The
 * arrays last for the whole run, so callers may keep the spans and views.
 */
#include "core/synth/WordLists.h"

namespace varnock {

namespace {

constexpr std::string_view KeyModeNames[] = {"WHOLE", "DUAL", "SPLIT"};
constexpr std::string_view ReverbModeNames[] = {"SMALL ROOM", "MEDIUM ROOM", "MEDIUM HALL",
                                                "LARGE HALL", "PLATE",       "DELAY1",
                                                "DELAY2",     "DELAY3",      "OFF"};
constexpr std::string_view AssignModeNames[] = {"1/last", "1/first", "m/last", "m/first"};
constexpr std::string_view OffOnNames[] = {"Off", "On"};
constexpr std::string_view EnvModeNames[] = {"Normal", "No sustain"};
constexpr std::string_view WaveformNames[] = {"SQUARE", "SAWTOOTH"};
// There is no octave here and Word does not wrap, so a note number must be reduced to 0 to 11
// first; 12 gives "?".
constexpr std::string_view NoteNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                          "F#", "G",  "G#", "A",  "A#", "B"};
// Zero is not at index 0: the three negative values come first, so byte 3 shows "0" and byte 11
// shows "1".
constexpr std::string_view KeyFollowNames[] = {"-1",  "-1/2", "-1/4", "0",   "1/8", "1/4",
                                               "3/8", "1/2",  "5/8",  "3/4", "7/8", "1",
                                               "5/4", "3/2",  "2",    "s1",  "s2"};

} // namespace

std::span<const std::string_view> Words(WordList list) {
    switch (list) {
    case WordList::KeyMode:
        return KeyModeNames;
    case WordList::ReverbMode:
        return ReverbModeNames;
    case WordList::AssignMode:
        return AssignModeNames;
    case WordList::OffOn:
        return OffOnNames;
    case WordList::EnvMode:
        return EnvModeNames;
    case WordList::Waveform:
        return WaveformNames;
    case WordList::Note:
        return NoteNames;
    case WordList::KeyFollow:
        return KeyFollowNames;
    }
    // Reached only by a value outside the enumerators; the empty span makes Word answer "?".
    return {};
}

std::string_view Word(WordList list, int index) {
    const auto words = Words(list);
    return index >= 0 && static_cast<std::size_t>(index) < words.size() ? words[index] : "?";
}

} // namespace varnock
