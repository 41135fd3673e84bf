#pragma once

#include <array>
#include <string_view>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

// Tone names indexed by group * 64 + number: groups a and b (preset) and r
// (rhythm) are built in; group i mirrors the instrument's tone memory.
constexpr int kToneNameCount = kToneGroupCount * kTonesPerGroup;
constexpr int kInternalToneNameFirst = kGroupI * kTonesPerGroup;
using ToneNameEntry = std::array<char, kToneNameLength + 1>;
using ToneNameTable = std::array<ToneNameEntry, kToneNameCount>;

// Fills the built-in rows (space-padded to 10) and zeroes the internal rows.
void InitToneNames(ToneNameTable& table);
void ClearInternalToneNames(ToneNameTable& table);
// Copies 10 name bytes into row 128 + slot and terminates it.
void SetInternalToneName(ToneNameTable& table, int slot, const char* name);
// The stored characters up to the terminator; "?" for a group or number out of range.
std::string_view ToneName(const ToneNameTable& table, int group, int number);

// "a", "b", "i", "r"; "?" beyond.
std::string_view ToneGroupLetter(int group);

} // namespace varnock
