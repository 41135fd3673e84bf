#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

// The instrument's own side of the memory map: every area it holds, with the
// parts the program never touches (the rhythm part's timbre record and
// setup, the tail of each tone memory slot, the preset tones).
enum class InstrumentArea : int {
    System,
    TimbreTemp,
    RhythmSetup,
    PatchTemp,
    ToneTemp,
    TimbreMemory,
    PatchMemory,
    ToneMemory,
    PresetA,
    PresetB,
    PresetR,
};
constexpr int kInstrumentAreaCount = 11;

struct AreaLayout {
    InstrumentArea area;
    SynthAddress start;
    int size;
    bool readOnly;
};

constexpr int kToneGroupAreaSize = kTonesPerGroup * kToneMemorySlotSize;
// The preset groups live in ROM; they are placed where a librarian can dump
// them, one 7-bit high byte each, and refuse writes.
constexpr SynthAddress kPresetGroupAStart = 0x0A0000;
constexpr SynthAddress kPresetGroupBStart = 0x0B0000;
constexpr SynthAddress kPresetGroupRStart = 0x0C0000;

constexpr std::array<AreaLayout, kInstrumentAreaCount> kInstrumentAreas{{
    {InstrumentArea::System, kSystemAreaStart, kSystemAreaSize, false},
    {InstrumentArea::TimbreTemp, kTimbreTempStart, kTimbreTempAreaSize, false},
    {InstrumentArea::RhythmSetup, kRhythmSetupStart, kRhythmSetupSize, false},
    {InstrumentArea::PatchTemp, kPatchTempStart, kPatchRecordSize, false},
    {InstrumentArea::ToneTemp, kToneTempStart, kToneTempCount* kToneRecordSize, false},
    {InstrumentArea::TimbreMemory, kTimbreMemoryStart, kMemorySlotCount* kTimbreMemoryRecordSize,
     false},
    {InstrumentArea::PatchMemory, kPatchMemoryStart, kMemorySlotCount* kPatchRecordSize, false},
    {InstrumentArea::ToneMemory, kToneMemoryStart, kToneGroupAreaSize, false},
    {InstrumentArea::PresetA, kPresetGroupAStart, kToneGroupAreaSize, true},
    {InstrumentArea::PresetB, kPresetGroupBStart, kToneGroupAreaSize, true},
    {InstrumentArea::PresetR, kPresetGroupRStart, kToneGroupAreaSize, true},
}};

constexpr const AreaLayout& Layout(InstrumentArea area) {
    return kInstrumentAreas[static_cast<int>(area)];
}

// Upper and lower tone of the patch in performance mode.
constexpr int kUpperToneTemp = 0;
constexpr int kLowerToneTemp = 1;

// The bytes of every area, zero-filled at construction. An instrument
// without a patch area holds neither the patch temporary area nor patch
// memory.
class InstrumentMemory {
  public:
    explicit InstrumentMemory(bool patchAreaPresent = true);

    bool Has(InstrumentArea area) const;
    std::span<std::uint8_t> Bytes(InstrumentArea area);
    std::span<const std::uint8_t> Bytes(InstrumentArea area) const;

    struct Location {
        InstrumentArea area;
        int offset;
    };
    // The present area holding the byte at address.
    std::optional<Location> Locate(SynthAddress address) const;
    // count bytes from address when all of them lie in one present area;
    // empty otherwise.
    std::span<const std::uint8_t> Range(SynthAddress address, int count) const;
    // Copies data to address, clipped at the end of its area; nothing into a
    // read-only area or outside the map. Returns the bytes written.
    int Write(SynthAddress address, std::span<const std::uint8_t> data);

    std::span<std::uint8_t> PartTimbre(int part); // 16 bytes, parts 0-7
    std::span<std::uint8_t> ToneTemp(int n);      // 246 bytes, areas 0-7
    std::span<std::uint8_t> TimbreSlot(int slot); // 8 bytes
    std::span<std::uint8_t> PatchSlot(int slot);  // 38 bytes; empty without patch area
    // The 246 bytes of tone number in group (a, b, i or r); empty outside.
    std::span<std::uint8_t> Tone(int group, int number);
    std::span<const std::uint8_t> Tone(int group, int number) const;

  private:
    std::array<std::vector<std::uint8_t>, kInstrumentAreaCount> areas_;
};

} // namespace varnock
