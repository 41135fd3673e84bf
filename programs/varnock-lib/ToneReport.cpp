/*
 * Picks the tones out of a library and prints one as text. LibraryTones copies the record bytes of
 * each entry whose length and address fit, and PrintTone reads such a copy by byte offset, turning
 * stored numbers into words through the word lists and the parameter table.
 */
#include "programs/varnock-lib/ToneReport.h"

#include <algorithm>
#include <cstring>

#include "core/library/LibraryList.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/WordLists.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock::cli {
namespace {

constexpr SynthAddress kToneMemoryEnd = 0x090000;
constexpr SynthAddress kSlotOffsetMask = 0x01FF;
constexpr int kMaxStructure = 12;

// A slot must start where the low nine address bits are zero: 0x080200 fits the mask, 0x080100
// does not.
bool IsWholeToneSlot(const LibraryEntry& entry) {
    return entry.length == kToneMemorySlotSize && entry.address >= kToneMemoryStart &&
           entry.address < kToneMemoryEnd && (entry.address & kSlotOffsetMask) == 0;
}

// Stored from zero but shown from one: 0 gives "1", 12 gives "13", and 13 or more gives "?".
std::string StructureText(std::uint8_t stored) {
    return stored <= kMaxStructure ? std::to_string(stored + 1) : "?";
}

} // namespace

std::vector<LibraryTone> LibraryTones(const LibraryList& library) {
    std::vector<LibraryTone> tones;
    for (const LibraryEntry& entry : library) {
        if (entry.length == kToneRecordSize || IsWholeToneSlot(entry)) {
            LibraryTone tone{entry.address, {}};
            // Copies the record length even for a whole slot, so the slot's last 10 bytes are left
            // out.
            std::memcpy(tone.tone.data(), entry.data.get(), kToneRecordSize);
            tones.push_back(tone);
        }
    }
    return tones;
}

void PrintTone(std::ostream& out, const LibraryTone& entry) {
    const ToneRecord& tone = entry.tone;
    const char* name = reinterpret_cast<const char*>(tone.data() + kToneName);
    // The name may fill its field without a terminator, so the search is bounded by the field
    // length. The stream is set back to decimal because the base would otherwise stick.
    out << "Tone @ 0x" << std::hex << entry.address << std::dec << ": "
        << std::string(name, std::find(name, name + kToneNameLength, '\0')) << '\n';
    out << "  Structure 1-2: " << StructureText(tone[kToneStructure12]) << '\n';
    out << "  Structure 3-4: " << StructureText(tone[kToneStructure34]) << '\n';
    out << "  Partial mute:";
    for (int p = 0; p < kPartialCount; ++p) {
        // Bit 0 belongs to partial 1: a stored 5 prints 1=on, 2=off, 3=on.
        out << ' ' << p + 1 << ((tone[kTonePartialMute] >> p) & 1 ? "=on" : "=off");
    }
    out << '\n';
    out << "  Env Mode: " << Word(WordList::EnvMode, tone[kToneEnvMode] & 1) << '\n';
    for (int p = 0; p < kPartialCount; ++p) {
        out << "  Partial " << p + 1 << ": " << WaveformCaption(tone, p) << '\n';
        ConstPartialRecord partial = Partial(tone, p);
        for (const ToneParameter& parameter : ToneParameterTable()) {
            out << "    " << parameter.name << ": "
                << FormatParameter(parameter, partial[parameter.offset]) << '\n';
        }
    }
}

} // namespace varnock::cli
