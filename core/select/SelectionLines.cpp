/*
 * Builds the texts of the selection dialogs. Names are cut at the length of their field, and the
 * other parts are filled into the printf patterns of the header. Slots, parts and tones come in
 * counted from 0 and are shown counted from 1.
 */
#include "core/select/SelectionLines.h"

#include <cstdio>
#include <cstring>

#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

// Text beyond 95 characters is cut, as snprintf keeps the last byte for the zero. Strings must be
// passed as c_str(), not as std::string.
template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// strnlen stops at limit, so a name that fills its field without a zero byte is not read past its
// end.
std::string Bounded(const char* text, std::size_t limit) {
    return std::string(text, strnlen(text, limit));
}

} // namespace

std::string PatchLine(const SynthMemory& memory, int slot) {
    return Bounded(memory.patchSummaries[static_cast<std::size_t>(slot)].name.data(),
                   kPatchNameLength);
}

std::string TimbreSlotLine(const SynthMemory& memory, int slot) {
    const TimbreRef& ref = memory.timbreMemory[static_cast<std::size_t>(slot)];
    const std::string tone(ToneName(memory.toneNames, ref.toneGroup, ref.toneNumber));
    // Slot 74 shows as B23: it is past the 64 slots of bank A, (74 >> 3) & 7 is 1 and 74 & 7 is 2,
    // each plus one.
    return Format(kTimbreSlotLine, tone.c_str(), slot < kBankSlotCount ? 'A' : 'B',
                  ((slot >> 3) & 7) + 1, (slot & 7) + 1);
}

std::string ToneLine(const SynthMemory& memory, int tone) {
    return Bounded(memory.toneNames[static_cast<std::size_t>(tone)].data(), kToneNameLength);
}

std::string PartTimbreLine(int part) {
    return Format(kPartTimbreLine, part + 1);
}

std::string PartToneLine(int part) {
    return Format(kPartToneLine, part + 1);
}

std::string LibraryToneLine(const std::uint8_t* tone) {
    return Bounded(reinterpret_cast<const char*>(tone), kToneNameLength);
}

std::string ChoiceLabel(const std::string& name, int slot) {
    char label[kSlotLabelSize];
    SlotLabel(slot, label);
    return Format(kChoiceLabel, name.c_str(), label);
}

std::string ToneChoiceLabel(const std::string& name, int tone) {
    const std::string group(ToneGroupLetter(tone / kTonesPerGroup));
    return Format(kToneChoiceLabel, name.c_str(), group.c_str(), tone % kTonesPerGroup + 1,
                  tone + 1);
}

} // namespace varnock
