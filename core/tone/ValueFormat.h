#pragma once

#include <cstdint>
#include <string>

namespace varnock {

// The texts the value displays of the editors show for a stored byte. A
// display never formats on its own; a byte beyond a word list shows "?".

// Decimal of b + offset.
std::string NumberText(std::uint8_t b, int offset);
// Note name and octave of b + offset, counting octaves from 1: 0 is C1.
std::string NoteText(std::uint8_t b, int offset);
std::string OffOnText(std::uint8_t b);
std::string AssignModeText(std::uint8_t b);
// Master tune in whole Hz; 64 is 440.
int TuneFrequency(std::uint8_t b);
std::string TuneText(std::uint8_t b);
// "<" below the split, ">" above it (bit 6), then the note from A1 to C7.
std::string BiasPointText(std::uint8_t b);
std::string KeyFollowText(std::uint8_t b);

} // namespace varnock
