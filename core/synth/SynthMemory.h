#pragma once

#include <array>
#include <cstdint>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneNames.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

// Bytes 0-6 of a part's timbre temporary record.
struct PartTimbre {
    std::array<std::uint8_t, kPartTimbreSize> bytes{};
};

// Bytes 0-1 of a timbre memory record.
struct TimbreRef {
    std::uint8_t toneGroup = 0;
    std::uint8_t toneNumber = 0;
};

// The tone references (patch bytes 2-5) and the name (patch bytes 21-36) of a
// patch memory slot, the name zero-terminated.
struct PatchSummary {
    std::array<std::uint8_t, 2 * kToneRefSize> toneRefs{};
    std::array<char, kPatchNameLength + 1> name{};
};

static_assert(sizeof(PartTimbre) == 7);
static_assert(sizeof(TimbreRef) == 2);
static_assert(sizeof(PatchSummary) == 21);

// The program's one image of the instrument's memory, owned by the
// application and handed by reference to everything that reads or edits it.
// Every edit lands here first and is then sent.
struct SynthMemory {
    SynthMemory() { InitToneNames(toneNames); }

    std::array<std::uint8_t, kSystemAreaSize> systemArea{};
    std::array<std::uint8_t, kPatchRecordSize> patchTemp{};
    std::array<PartTimbre, kPartCount> partTimbres{};
    std::array<TimbreRef, kMemorySlotCount> timbreMemory{};
    std::array<PatchSummary, kMemorySlotCount> patchSummaries{};
    std::array<ToneRecord, kToneTempCount> toneTemps{};
    ToneNameTable toneNames{};
};

// "A11 - 1" .. "B88 - 128"; out holds at least kSlotLabelSize bytes. "?" for a
// slot out of range.
constexpr int kSlotLabelSize = 10;
char* SlotLabel(int slot, char* out);
// The 10 name characters of tone temporary area n, terminated; out holds 11 bytes.
char* ToneTempName(const SynthMemory& memory, int n, char* out);

} // namespace varnock
