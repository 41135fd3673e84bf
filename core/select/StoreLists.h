#pragma once

#include <string>
#include <vector>

#include "core/synth/SynthMemory.h"

namespace varnock {

// The lines of the store dialogs, built from the image alone. Line i of a
// slot list is slot i.
constexpr const char* kSlotLineFormat = "(%s)  %s";
constexpr const char* kToneSlotLineFormat = "(i%02d)  %s";
constexpr const char* kTimbreReferenceFormat = "Timbre %s";
constexpr const char* kPatchLowerReferenceFormat = "Patch %s (%s) L";
constexpr const char* kPatchUpperReferenceFormat = "Patch %s (%s) U";

// Label and the 16 name characters of patch memory slot i.
std::string PatchStoreLine(const SynthMemory& memory, int slot);
// Label and the name of the tone timbre memory slot i plays.
std::string TimbreStoreLine(const SynthMemory& memory, int slot);
// "(i01)" .. "(i64)" and the memory tone's name.
std::string ToneStoreLine(const SynthMemory& memory, int slot);
// The name of the tone the part's timbre plays.
std::string PartToneName(const SynthMemory& memory, int part);

// Every timbre memory slot that plays memory tone slot (group i), then, when
// the patch area is there, every patch side that does: lower before upper,
// each group in slot order.
std::vector<std::string> ToneReferenceLines(const SynthMemory& memory, int slot,
                                            bool patchAreaPresent);

} // namespace varnock
