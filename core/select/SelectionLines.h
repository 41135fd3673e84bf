#pragma once

#include <cstdint>
#include <string>

namespace varnock {

struct SynthMemory;

constexpr const char* kPartTimbreLine = "PART %d TIMBRE";
constexpr const char* kPartToneLine = "PART %d TONE";
constexpr const char* kTimbreSlotLine = "%s   (%c%d%d)";
constexpr const char* kChoiceLabel = "%s  (%s)";
constexpr const char* kToneChoiceLabel = "%s  (%s%02d - %d)";
// The selected line's text shown in a patch choice's label is cut to this.
constexpr std::size_t kChoiceTextLimit = 32;

// The list lines and labels of the selection dialogs, as Latin-1 texts.
std::string PatchLine(const SynthMemory& memory, int slot);
// The name of the slot's tone and the slot without its number: "... (A11)".
std::string TimbreSlotLine(const SynthMemory& memory, int slot);
std::string ToneLine(const SynthMemory& memory, int tone);
// part 0-7 shows as "1" to "8".
std::string PartTimbreLine(int part);
std::string PartToneLine(int part);
// The first 10 bytes of a tone record: its name, cut at a zero byte.
std::string LibraryToneLine(const std::uint8_t* tone);

// "name  (A11 - 1)": a patch or timbre choice with the slot label of slot.
std::string ChoiceLabel(const std::string& name, int slot);
// "name  (i05 - 133)": a tone choice with the tone's group, number and item.
std::string ToneChoiceLabel(const std::string& name, int tone);

} // namespace varnock
