#pragma once

#include <span>
#include <string_view>

namespace varnock {

// The short word lists that show parameter values, indexed by stored byte.
enum class WordList {
    KeyMode,
    ReverbMode,
    AssignMode,
    OffOn,
    EnvMode,
    Waveform,
    Note,
    KeyFollow,
};

std::span<const std::string_view> Words(WordList list);
// The entry for a stored byte; "?" for a byte beyond the list.
std::string_view Word(WordList list, int index);

} // namespace varnock
