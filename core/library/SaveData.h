#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/synth/SynthAddress.h"

namespace varnock {

// The lines of the Save Data list; line i is bit i of a save selection.
constexpr std::array<std::string_view, 26> kSaveDataItems{
    "TONE TEMP AREA",
    "TONE MEMORY i01-i32",
    "TONE MEMORY i33-i64",
    "TIMBRE TEMP AREA",
    "TIMBRE MEMORY bank A",
    "TIMBRE MEMORY bank B",
    "SYSTEM",
    "TONE TEMP 1",
    "TONE TEMP 2",
    "TONE TEMP 3",
    "TONE TEMP 4",
    "TONE TEMP 5",
    "TONE TEMP 6",
    "TONE TEMP 7",
    "TONE TEMP 8",
    "TIMBRE TEMP 1",
    "TIMBRE TEMP 2",
    "TIMBRE TEMP 3",
    "TIMBRE TEMP 4",
    "TIMBRE TEMP 5",
    "TIMBRE TEMP 6",
    "TIMBRE TEMP 7",
    "TIMBRE TEMP 8",
    "PATCH TEMP AREA",
    "PATCH MEMORY bank A",
    "PATCH MEMORY bank B",
};
// Without the patch area the list stops before "PATCH TEMP AREA".
constexpr int kSaveDataItemsWithoutPatches = 23;

constexpr int kSaveToneTempArea = 0;
constexpr int kSaveToneMemoryLow = 1;
constexpr int kSaveToneMemoryHigh = 2;
constexpr int kSaveTimbreTempArea = 3;
constexpr int kSaveTimbreMemoryA = 4;
constexpr int kSaveTimbreMemoryB = 5;
constexpr int kSaveSystem = 6;
constexpr int kSaveToneTemp1 = 7;
constexpr int kSaveTimbreTemp1 = 15;
constexpr int kSavePatchTemp = 23;
constexpr int kSavePatchMemoryA = 24;
constexpr int kSavePatchMemoryB = 25;

// One request of a save: the instrument answers it with one DT1 of size
// data bytes.
struct SaveBlock {
    SynthAddress address;
    int size;

    bool operator==(const SaveBlock&) const = default;
};

// The area items widened to their single items.
std::uint32_t ExpandSaveSelection(std::uint32_t saveSelection);

// The blocks of a selection in the order they are saved.
std::vector<SaveBlock> SaveBlocks(std::uint32_t saveSelection);

// The bit of a Save Data line, or -1 for a text that is none.
int SaveDataItem(std::string_view text);

} // namespace varnock
