#include "programs/varnock-lib/ToneReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/library/LibraryList.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/WordLists.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock::cli {
namespace {

constexpr SynthAddress kToneMemoryEnd = 0x090000;
constexpr SynthAddress kSlotOffsetMask = 0x01FF;
constexpr int kMaxStructure = 12;

bool IsWholeToneSlot(const LibraryEntry& entry) {
    return entry.length == kToneMemorySlotSize && entry.address >= kToneMemoryStart &&
           entry.address < kToneMemoryEnd && (entry.address & kSlotOffsetMask) == 0;
}

std::string StructureText(std::uint8_t stored) {
    return stored <= kMaxStructure ? std::to_string(stored + 1) : "?";
}

} // namespace

std::vector<LibraryTone> LibraryTones(const LibraryList& library) {
    std::vector<LibraryTone> tones;
    for (const LibraryEntry& entry : library) {
        if (entry.length == kToneRecordSize || IsWholeToneSlot(entry)) {
            LibraryTone tone{entry.address, {}};
            std::memcpy(tone.tone.data(), entry.data.get(), kToneRecordSize);
            tones.push_back(tone);
        }
    }
    return tones;
}

void PrintTone(std::ostream& out, const LibraryTone& entry) {
    // One write per tone: a stream insert per value costs more than the
    // formatting itself.
    const ToneRecord& tone = entry.tone;
    const char* name = reinterpret_cast<const char*>(tone.data() + kToneName);
    char address[16];
    std::snprintf(address, sizeof address, "%lx", static_cast<unsigned long>(entry.address));
    std::string text;
    text.reserve(8192);
    text.append("Tone @ 0x").append(address).append(": ");
    text.append(name, std::find(name, name + kToneNameLength, '\0')).append("\n");
    text.append("  Structure 1-2: ").append(StructureText(tone[kToneStructure12])).append("\n");
    text.append("  Structure 3-4: ").append(StructureText(tone[kToneStructure34])).append("\n");
    text.append("  Partial mute:");
    for (int p = 0; p < kPartialCount; ++p) {
        text.append(" ").append(std::to_string(p + 1));
        text.append((tone[kTonePartialMute] >> p) & 1 ? "=on" : "=off");
    }
    text.append("\n  Env Mode: ").append(Word(WordList::EnvMode, tone[kToneEnvMode] & 1));
    text.append("\n");
    for (int p = 0; p < kPartialCount; ++p) {
        text.append("  Partial ").append(std::to_string(p + 1)).append(": ");
        text.append(WaveformCaption(tone, p)).append("\n");
        ConstPartialRecord partial = Partial(tone, p);
        for (const ToneParameter& parameter : ToneParameterTable()) {
            text.append("    ").append(parameter.name).append(": ");
            text.append(FormatParameter(parameter, partial[parameter.offset])).append("\n");
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace varnock::cli
