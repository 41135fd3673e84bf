/*
 * Keeps the bytes of each area in a vector of its own and maps instrument addresses onto them.
 * Range and Write both start with Locate, which turns an address into an area and an offset, while
 * the record accessors cut fixed-size pieces out of an area by index. An area left out at
 * construction stays an empty vector, and Has tests just that emptiness. The spans handed out
 * point into the vectors themselves, so a caller writing through one changes the memory without
 * the read-only check that Write makes.
 */
#include "core/instrument/InstrumentMemory.h"

#include <algorithm>

namespace varnock {

namespace {

constexpr bool AreasInEnumOrder() {
    for (int i = 0; i < kInstrumentAreaCount; ++i) {
        if (static_cast<int>(kInstrumentAreas[i].area) != i) {
            return false;
        }
    }
    return true;
}
// Layout picks a row by the enum value, so a row out of place would give one area the start, size
// and read-only flag of another.
static_assert(AreasInEnumOrder());

bool IsPatchArea(InstrumentArea area) {
    return area == InstrumentArea::PatchTemp || area == InstrumentArea::PatchMemory;
}

// group is used as an index unchecked, so callers must have passed it through IsTone.
constexpr int GroupArea(int group) {
    constexpr std::array<InstrumentArea, kToneGroupCount> kGroupAreas{
        InstrumentArea::PresetA, InstrumentArea::PresetB, InstrumentArea::ToneMemory,
        InstrumentArea::PresetR};
    return static_cast<int>(kGroupAreas[group]);
}

bool IsTone(int group, int number) {
    return group >= kGroupA && group <= kGroupR && number >= 0 && number < kTonesPerGroup;
}

} // namespace

InstrumentMemory::InstrumentMemory(bool patchAreaPresent) {
    for (const AreaLayout& layout : kInstrumentAreas) {
        if (patchAreaPresent || !IsPatchArea(layout.area)) {
            areas_[static_cast<int>(layout.area)].assign(layout.size, 0);
        }
    }
}

bool InstrumentMemory::Has(InstrumentArea area) const {
    return !areas_[static_cast<int>(area)].empty();
}

std::span<std::uint8_t> InstrumentMemory::Bytes(InstrumentArea area) {
    return areas_[static_cast<int>(area)];
}

std::span<const std::uint8_t> InstrumentMemory::Bytes(InstrumentArea area) const {
    return areas_[static_cast<int>(area)];
}

std::optional<InstrumentMemory::Location> InstrumentMemory::Locate(SynthAddress address) const {
    // Each of the three address bytes carries seven bits, so an address with a top bit set, such
    // as 0x0A0080, names no location.
    if (address > 0x7F7F7F || (address & 0x808080) != 0) {
        return std::nullopt;
    }
    const std::uint32_t linear = LinearAddress(address);
    for (const AreaLayout& layout : kInstrumentAreas) {
        const std::uint32_t start = LinearAddress(layout.start);
        if (Has(layout.area) && linear >= start &&
            linear < start + static_cast<std::uint32_t>(layout.size)) {
            return Location{layout.area, static_cast<int>(linear - start)};
        }
    }
    return std::nullopt;
}

std::span<const std::uint8_t> InstrumentMemory::Range(SynthAddress address, int count) const {
    const auto location = Locate(address);
    if (!location || count <= 0) {
        return {};
    }
    const auto bytes = Bytes(location->area);
    // Written as a subtraction so that a huge count cannot overflow: at offset 250 of a 256-byte
    // area, 6 bytes pass and 7 are refused.
    if (count > static_cast<int>(bytes.size()) - location->offset) {
        return {};
    }
    return bytes.subspan(location->offset, count);
}

int InstrumentMemory::Write(SynthAddress address, std::span<const std::uint8_t> data) {
    const auto location = Locate(address);
    if (!location || Layout(location->area).readOnly) {
        return 0;
    }
    const auto bytes = Bytes(location->area);
    // Locate keeps the offset below the area's size, so the difference is at least 1; 10 bytes
    // sent to offset 250 of 256 store the first 6.
    const std::size_t count = std::min(data.size(), bytes.size() - location->offset);
    std::copy_n(data.begin(), count, bytes.begin() + location->offset);
    return static_cast<int>(count);
}

std::span<std::uint8_t> InstrumentMemory::PartTimbre(int part) {
    return Bytes(InstrumentArea::TimbreTemp)
        .subspan(part * kTimbreTempRecordSize, kTimbreTempRecordSize);
}

std::span<std::uint8_t> InstrumentMemory::ToneTemp(int n) {
    return Bytes(InstrumentArea::ToneTemp).subspan(n * kToneRecordSize, kToneRecordSize);
}

std::span<std::uint8_t> InstrumentMemory::TimbreSlot(int slot) {
    return Bytes(InstrumentArea::TimbreMemory)
        .subspan(slot * kTimbreMemoryRecordSize, kTimbreMemoryRecordSize);
}

std::span<std::uint8_t> InstrumentMemory::PatchSlot(int slot) {
    if (!Has(InstrumentArea::PatchMemory)) {
        return {};
    }
    return Bytes(InstrumentArea::PatchMemory).subspan(slot * kPatchRecordSize, kPatchRecordSize);
}

std::span<std::uint8_t> InstrumentMemory::Tone(int group, int number) {
    if (!IsTone(group, number)) {
        return {};
    }
    // Slots lie kToneMemorySlotSize apart but the span covers kToneRecordSize bytes, which leaves
    // the tail of the slot out.
    return std::span<std::uint8_t>(areas_[GroupArea(group)])
        .subspan(number * kToneMemorySlotSize, kToneRecordSize);
}

std::span<const std::uint8_t> InstrumentMemory::Tone(int group, int number) const {
    if (!IsTone(group, number)) {
        return {};
    }
    return std::span<const std::uint8_t>(areas_[GroupArea(group)])
        .subspan(number * kToneMemorySlotSize, kToneRecordSize);
}

} // namespace varnock
