#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnock {

// Where the built-in instrument's sound goes: the setting and the option.
enum class AudioChoice { Jack, Desktop, Off };

// "jack", "desktop", "off" (the settings file's and the command line's words).
std::optional<AudioChoice> ParseAudioChoice(std::string_view word);
std::string_view AudioChoiceWord(AudioChoice choice);

struct AudioOptions {
    AudioChoice choice = AudioChoice::Jack;
    // The JACK client's name.
    std::string clientName = "varnock";
    // JACK: connect the outputs to the system's playback ports.
    bool connect = true;
};

} // namespace varnock
