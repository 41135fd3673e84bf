/*
 * Translates between the audio setting and its words through one table, matching words exactly,
 * case included.
 */
#include "core/sound/AudioChoice.h"

#include <array>

namespace varnock {

namespace {

// In the order of AudioChoice, as the index is the enumerator's value.
constexpr std::array<std::string_view, 3> kWords{"jack", "desktop", "off"};

} // namespace

std::optional<AudioChoice> ParseAudioChoice(std::string_view word) {
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        if (word == kWords[i]) {
            return static_cast<AudioChoice>(i);
        }
    }
    return std::nullopt;
}

std::string_view AudioChoiceWord(AudioChoice choice) {
    return kWords[static_cast<std::size_t>(choice)];
}

} // namespace varnock
