#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// The complete exclusive messages among messages, back to back: an
// exclusive-message library file. Channel, system and broken messages are
// left out, since the file's readers take nothing but F0 .. F7. False, with
// an existing file left as it was, when the file could not be written.
bool SaveExclusiveMessages(const std::string& path,
                           const std::vector<std::span<const std::uint8_t>>& messages);

// text as the file's whole contents, written the same all-or-nothing way.
bool SaveTextFile(const std::string& path, std::string_view text);

} // namespace varnock
