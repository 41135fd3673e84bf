/*
 * Asks the instrument to copy one of its temporary areas into a memory slot, then brings the local
 * image's record of that slot into line. A store refuses an index out of range before it sends or
 * changes anything. After the request it copies the few fields the image keeps for a slot from the
 * image's own temporary area, so that area must already match the instrument's.
 */
#include "core/select/StoreToSynth.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/midi/RequestData.h"

namespace varnock {

namespace {

StoreResult SendWriteRequest(const MidiLink& link, SynthAddress address, int slot) {
    // slot has passed InRange by now, so the cast to a byte keeps its value.
    const std::array<std::uint8_t, kWriteRequestSize> request{static_cast<std::uint8_t>(slot), 0};
    SendData(link, address, request.data(), kWriteRequestSize);
    return StoreResult::Done;
}

bool InRange(int value, int count) {
    return value >= 0 && value < count;
}

} // namespace

StoreResult StorePatch(const MidiLink& link, SynthMemory& memory, int slot) {
    if (!InRange(slot, kMemorySlotCount)) {
        return StoreResult::BadArgument;
    }
    SendWriteRequest(link, kWriteRequestPatch, slot);
    PatchSummary& summary = memory.patchSummaries[slot];
    const auto& patch = memory.patchTemp;
    std::copy_n(patch.begin() + kPatchToneRefs, summary.toneRefs.size(), summary.toneRefs.begin());
    std::copy_n(patch.begin() + kPatchName, kPatchNameLength, summary.name.begin());
    // The copied characters carry no terminator, so the name array needs room for one more than
    // kPatchNameLength.
    summary.name[kPatchNameLength] = '\0';
    return StoreResult::Done;
}

StoreResult StoreTimbre(const MidiLink& link, SynthMemory& memory, int part, int slot) {
    if (!InRange(part, kPartCount) || !InRange(slot, kMemorySlotCount)) {
        return StoreResult::BadArgument;
    }
    SendWriteRequest(link, TimbreWriteRequestAddress(part), slot);
    const PartTimbre& timbre = memory.partTimbres[part];
    memory.timbreMemory[slot] = {timbre.bytes[kTimbreToneGroup], timbre.bytes[kTimbreToneNumber]};
    return StoreResult::Done;
}

StoreResult StoreTone(const MidiLink& link, SynthMemory& memory, int n, int slot) {
    if (!InRange(n, kToneTempCount) || !InRange(slot, kToneMemoryCount)) {
        return StoreResult::BadArgument;
    }
    SendWriteRequest(link, ToneWriteRequestAddress(n), slot);
    const char* name = reinterpret_cast<const char*>(memory.toneTemps[n].data() + kToneName);
    SetInternalToneName(memory.toneNames, slot, name);
    return StoreResult::Done;
}

} // namespace varnock
