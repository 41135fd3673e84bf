/*
 * Parses a phrase written as text and renders it offline through a SoundEngine. ParsePhrase splits
 * the text into steps and the steps into notes, and gives up at the first note it cannot read.
 * RenderPhrase turns the notes into a list of on and off events sorted by frame, then alternates
 * between sending the events that are due and rendering up to the next one. After the last step it
 * goes on until the release has faded or the tail limit is reached.
 */
#include "core/sound/Phrase.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/sound/SoundEngine.h"

namespace varnock {

namespace {

constexpr double kMaxNoteSeconds = 60.0;
constexpr double kMaxTailSeconds = 6.0;
constexpr double kSilentTailSeconds = 0.25;
// About 80 dB below full scale.
constexpr float kSilence = 1e-4f;
constexpr int kBlock = 256;

// Empty parts are dropped, so repeated or trailing separators add nothing. The parts are views
// into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        const std::string_view part = text.substr(0, at);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (at == std::string_view::npos) {
            break;
        }
        text.remove_prefix(at + 1);
    }
    return parts;
}

std::optional<int> ParseKey(std::string_view name) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.empty()) {
        return std::nullopt;
    }
    // Clears the lower-case bit, so "c4" reads as "C4".
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter < 'A' || letter > 'G') {
        return std::nullopt;
    }
    int key = kSemitones[letter - 'A'];
    name.remove_prefix(1);
    if (!name.empty() && (name[0] == '#' || name[0] == 'b')) {
        key += name[0] == '#' ? 1 : -1;
        name.remove_prefix(1);
    }
    int octave = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), octave);
    // The number must reach the end of the name, so "C4x" is refused.
    if (ec != std::errc() || end != name.data() + name.size() || octave < -1 || octave > 9) {
        return std::nullopt;
    }
    // C4 gives 0 + 5 * 12 = 60 and Bb5 gives 11 - 1 + 72 = 82. G#9 would be 128 and is refused.
    key += (octave + 1) * 12;
    return key >= 0 && key <= 127 ? std::optional<int>(key) : std::nullopt;
}

std::optional<double> ParseSeconds(std::string_view text) {
    double scale = 1.0;
    // Tested before "s", as "250ms" ends in both; it gives 250 * 0.001 = 0.25.
    if (text.ends_with("ms")) {
        scale = 0.001;
        text.remove_suffix(2);
    } else if (text.ends_with('s')) {
        text.remove_suffix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the finite test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    value *= scale;
    return value > 0.0 && value <= kMaxNoteSeconds ? std::optional<double>(value) : std::nullopt;
}

std::optional<PhraseNote> ParseNote(std::string_view text) {
    const std::size_t colon = text.find(':');
    const auto key = ParseKey(text.substr(0, colon));
    const auto seconds = colon == std::string_view::npos ? std::optional<double>(1.0)
                                                         : ParseSeconds(text.substr(colon + 1));
    if (!key || !seconds) {
        return std::nullopt;
    }
    return PhraseNote{*key, *seconds};
}

void Send(SoundEngine& engine, int status, int key, int velocity) {
    const std::uint8_t message[] = {static_cast<std::uint8_t>(status),
                                    static_cast<std::uint8_t>(key),
                                    static_cast<std::uint8_t>(velocity)};
    engine.Receive(message);
}

} // namespace

std::optional<Phrase> ParsePhrase(std::string_view text, std::string& error) {
    Phrase phrase;
    for (const std::string_view step : Split(text, ' ')) {
        PhraseStep notes;
        for (const std::string_view note : Split(step, ',')) {
            const auto parsed = ParseNote(note);
            if (!parsed) {
                error = "'" + std::string(note) +
                        "' is not a note (a name such as C4, F#3 or Bb5, then :1s or :250ms)";
                return std::nullopt;
            }
            notes.push_back(*parsed);
        }
        phrase.push_back(std::move(notes));
    }
    if (phrase.empty()) {
        error = "no notes";
        return std::nullopt;
    }
    return phrase;
}

RenderedSound RenderPhrase(const SoundImage& image, int channel, const Phrase& phrase,
                           double sampleRate) {
    struct Timed {
        std::size_t frame;
        bool on;
        int key;
    };
    std::vector<Timed> events;
    double start = 0.0;
    for (const PhraseStep& step : phrase) {
        double longest = 0.0;
        for (const PhraseNote& note : step) {
            events.push_back({static_cast<std::size_t>(start * sampleRate), true, note.key});
            events.push_back(
                {static_cast<std::size_t>((start + note.seconds) * sampleRate), false, note.key});
            longest = std::max(longest, note.seconds);
        }
        // The next step waits for the longest note. At 48000 Hz, "C4:1s E4:0.5s,G4" puts C4 at
        // frames 0 to 48000, E4 at 48000 to 72000 and G4 at 48000 to 96000.
        start += longest;
    }
    // Offs before ons at the same frame, so a repeated key sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.frame < b.frame || (a.frame == b.frame && !a.on && b.on);
    });

    RenderedSound sound;
    SoundEngine engine(sampleRate);
    sound.sampleRate = engine.SampleRate();
    const std::size_t end = static_cast<std::size_t>(start * sampleRate);
    const std::size_t longest = end + static_cast<std::size_t>(kMaxTailSeconds * sampleRate);
    const auto silentRun = static_cast<std::size_t>(kSilentTailSeconds * sampleRate);
    const int noteOn = 0x90 | (channel & 0x0F);
    const int noteOff = 0x80 | (channel & 0x0F);
    std::size_t next = 0;
    std::size_t frame = 0;
    std::size_t quietSince = 0;
    // Silence can end the render only once the phrase is over, so a quiet passage does not cut it
    // short. At 48000 Hz the tail stops after 12000 quiet frames, or once it has run for 288000.
    while (frame < longest && (frame < end || frame - quietSince < silentRun)) {
        while (next < events.size() && events[next].frame <= frame) {
            Send(engine, events[next].on ? noteOn : noteOff, events[next].key, 100);
            ++next;
        }
        std::size_t block = kBlock;
        if (next < events.size()) {
            // Stops the block at the next event so that it sounds on its exact frame. The loop
            // above has sent what was due, so the difference is at least 1.
            block = std::min(block, events[next].frame - frame);
        }
        block = std::max<std::size_t>(block, 1);
        // Growing may move the samples, so the pointers are taken afterwards.
        sound.left.resize(frame + block);
        sound.right.resize(frame + block);
        engine.Render(image, sound.left.data() + frame, sound.right.data() + frame,
                      static_cast<int>(block));
        for (std::size_t i = frame; i < frame + block; ++i) {
            if (std::abs(sound.left[i]) > kSilence || std::abs(sound.right[i]) > kSilence) {
                // At most the end of this block, so frame - quietSince cannot go below zero.
                quietSince = i + 1;
            }
        }
        frame += block;
    }
    return sound;
}

} // namespace varnock
