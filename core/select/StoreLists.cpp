/*
 * Builds the store dialogs' lines from the memory image without asking the instrument for
 * anything. Slot lines join a slot label with a name, where a timbre slot shows the name of the
 * tone it refers to. ToneReferenceLines searches the timbre and patch summaries the other way
 * round, for the slots that would be affected by overwriting a memory tone.
 */
#include "core/select/StoreLists.h"

#include <cstdio>
#include <string_view>

namespace varnock {

namespace {

// Enough for every line these formats make: a 16-character name and a label.
constexpr int kLineSize = 64;

// The label is copied into the returned string, so nothing points to the local buffer afterwards.
std::string SlotLabelText(int slot) {
    char label[kSlotLabelSize];
    return SlotLabel(slot, label);
}

// The name characters up to the terminator, 16 at most.
std::string PatchName(const PatchSummary& summary) {
    // Without a zero byte find returns npos, and substr then takes all 16 characters.
    const std::string_view name(summary.name.data(), kPatchNameLength);
    return std::string(name.substr(0, name.find('\0')));
}

template <typename... Args> std::string Format(const char* format, Args... args) {
    char line[kLineSize];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

bool IsMemoryTone(int group, int number, int slot) {
    return group == kGroupI && number == slot;
}

} // namespace

std::string PatchStoreLine(const SynthMemory& memory, int slot) {
    return Format(kSlotLineFormat, SlotLabelText(slot).c_str(),
                  PatchName(memory.patchSummaries[slot]).c_str());
}

std::string TimbreStoreLine(const SynthMemory& memory, int slot) {
    const TimbreRef& ref = memory.timbreMemory[slot];
    const std::string name(ToneName(memory.toneNames, ref.toneGroup, ref.toneNumber));
    return Format(kSlotLineFormat, SlotLabelText(slot).c_str(), name.c_str());
}

std::string ToneStoreLine(const SynthMemory& memory, int slot) {
    // The lookup takes the slot from 0 while the line shows it from 1, so slot 4 appears as (i05).
    const std::string name(ToneName(memory.toneNames, kGroupI, slot));
    return Format(kToneSlotLineFormat, slot + 1, name.c_str());
}

std::string PartToneName(const SynthMemory& memory, int part) {
    // This reads the part's temporary timbre, so it names the tone in current use and not that of
    // a stored slot.
    const PartTimbre& timbre = memory.partTimbres[part];
    return std::string(ToneName(memory.toneNames, timbre.bytes[kTimbreToneGroup],
                                timbre.bytes[kTimbreToneNumber]));
}

std::vector<std::string> ToneReferenceLines(const SynthMemory& memory, int slot,
                                            bool patchAreaPresent) {
    std::vector<std::string> lines;
    for (int i = 0; i < kMemorySlotCount; ++i) {
        const TimbreRef& ref = memory.timbreMemory[i];
        if (IsMemoryTone(ref.toneGroup, ref.toneNumber, slot)) {
            lines.push_back(Format(kTimbreReferenceFormat, SlotLabelText(i).c_str()));
        }
    }
    // The timbre lines found so far are still returned; only the patch summaries are passed over.
    if (!patchAreaPresent) {
        return lines;
    }
    for (int i = 0; i < kMemorySlotCount; ++i) {
        const PatchSummary& summary = memory.patchSummaries[i];
        const std::string name = PatchName(summary);
        const std::string label = SlotLabelText(i);
        const auto& refs = summary.toneRefs;
        // toneRefs holds group and number of the lower tone, then of the upper. A patch that plays
        // the tone on both sides gets two lines.
        if (IsMemoryTone(refs[0], refs[1], slot)) {
            lines.push_back(Format(kPatchLowerReferenceFormat, name.c_str(), label.c_str()));
        }
        if (IsMemoryTone(refs[2], refs[3], slot)) {
            lines.push_back(Format(kPatchUpperReferenceFormat, name.c_str(), label.c_str()));
        }
    }
    return lines;
}

} // namespace varnock
