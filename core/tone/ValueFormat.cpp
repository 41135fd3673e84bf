/*
 * Turns stored bytes into display text, either by arithmetic or by a lookup in the word lists.
 */
#include "core/tone/ValueFormat.h"

#include "core/synth/WordLists.h"

namespace varnock {

namespace {

constexpr int kNotesPerOctave = 12;
constexpr std::uint8_t kBiasAboveBit = 0x40;
constexpr int kBiasPointSpan = 64;
constexpr int kBiasLowestNote = 21; // A1 in the octave numbering of bias points

std::string NoteAndOctave(int note, int firstOctave) {
    std::string text(Word(WordList::Note, note % kNotesPerOctave));
    return text + std::to_string(note / kNotesPerOctave + firstOctave);
}

} // namespace

std::string NumberText(std::uint8_t b, int offset) {
    return std::to_string(b + offset);
}

std::string NoteText(std::uint8_t b, int offset) {
    // Negative notes are stopped here because their remainder would be a negative word index.
    const int v = b + offset;
    return v < 0 ? std::string("?") : NoteAndOctave(v, 1);
}

std::string OffOnText(std::uint8_t b) {
    return std::string(Word(WordList::OffOn, b));
}

std::string AssignModeText(std::uint8_t b) {
    return std::string(Word(WordList::AssignMode, b));
}

// Groups of five bytes share a frequency, except 0 to 5 and 26 to 31, which hold six. Byte 64
// gives 434 + 32 / 5 = 440.
int TuneFrequency(std::uint8_t b) {
    if (b <= 5) {
        return 428;
    }
    if (b <= 25) {
        return 429 + (b - 6) / 5;
    }
    if (b <= 31) {
        return 433;
    }
    return 434 + (b - 32) / 5;
}

std::string TuneText(std::uint8_t b) {
    return std::to_string(TuneFrequency(b));
}

std::string BiasPointText(std::uint8_t b) {
    const std::string side = (b & kBiasAboveBit) ? ">" : "<";
    // The low six bits count up from note 21: byte 64 gives ">A1", and byte 127 gives 63 + 21 =
    // 84, ">C7".
    return side + NoteAndOctave(b % kBiasPointSpan + kBiasLowestNote, 0);
}

std::string KeyFollowText(std::uint8_t b) {
    return std::string(Word(WordList::KeyFollow, b));
}

} // namespace varnock
