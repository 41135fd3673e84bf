#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sound/SoundImage.h"

namespace varnock {

// A short piece to hear a sound by: steps one after the other, each a chord
// of notes that start together and last as long as each says.
struct PhraseNote {
    int key;        // MIDI note number, C4 = 60
    double seconds; // held for
};
using PhraseStep = std::vector<PhraseNote>;
using Phrase = std::vector<PhraseStep>;

// What a render plays when it is told nothing.
constexpr std::string_view kDefaultPhrase = "C4:1s E4:1s G4:1s C4,E4,G4:2s";

// "C4:1s E4:0.5s,G4": steps apart by spaces, notes of a step by commas; a
// note is a name (C, C#, Db ... B), an octave (-1 to 9) and optionally ':'
// and a time in s or ms, 1 s when left out. Nothing, with error set, for
// anything else.
std::optional<Phrase> ParsePhrase(std::string_view text, std::string& error);

struct RenderedSound {
    double sampleRate = 48000.0;
    std::vector<float> left;
    std::vector<float> right;
};

// Plays the phrase on channel with the sound of image and renders it
// offline, then the release until it has died away (a few seconds at most).
RenderedSound RenderPhrase(const SoundImage& image, int channel, const Phrase& phrase,
                           double sampleRate);

} // namespace varnock
