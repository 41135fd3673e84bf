/*
 * Recognises the library entries that hold a tone and prints such a tone as text. ToneOf judges an
 * entry by its length and address and copies the record out; PrintTone builds the report from that
 * copy. The parameter lines come from a table made on first use and shared by later calls, indexed
 * by parameter and then by the stored byte.
 */
#include "programs/varnock-lib/ToneReport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/library/LibraryList.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/WordLists.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock::cli {
namespace {

// The first address past the range, so an entry at exactly 0x090000 is refused.
constexpr SynthAddress kToneMemoryEnd = 0x090000;
// A slot starts where the low nine bits are zero: 0x0200 leaves 0 and passes, 0x0210 leaves 0x10
// and does not.
constexpr SynthAddress kSlotOffsetMask = 0x01FF;
constexpr int kMaxStructure = 12;

bool IsWholeToneSlot(const LibraryEntry& entry) {
    return entry.length == kToneMemorySlotSize && entry.address >= kToneMemoryStart &&
           entry.address < kToneMemoryEnd && (entry.address & kSlotOffsetMask) == 0;
}

// Structures are stored from 0 but shown from 1: 0 gives "1", 12 gives "13", and 13 or more gives
// "?".
std::string StructureText(std::uint8_t stored) {
    return stored <= kMaxStructure ? std::to_string(stored + 1) : "?";
}

// Each parameter's line for every byte it may hold: "    name: text\n".
using ParameterLines = std::vector<std::array<std::string, 256>>;

// The static is initialised once, and C++ makes other threads wait for that. Rows follow the order
// of ToneParameterTable, which PrintTone relies on when it uses one index for both.
const ParameterLines& AllParameterLines() {
    static const ParameterLines lines = [] {
        ParameterLines made;
        for (const ToneParameter& parameter : ToneParameterTable()) {
            std::array<std::string, 256>& line = made.emplace_back();
            // Covers all 256 byte values, so that a lookup with whatever a record holds stays
            // inside the array. A std::uint8_t counter would wrap from 255 to 0 and never end the
            // loop.
            for (std::size_t b = 0; b < line.size(); ++b) {
                line[b] = "    " + std::string(parameter.name) + ": " +
                          FormatParameter(parameter, static_cast<std::uint8_t>(b)) + "\n";
            }
        }
        return made;
    }();
    return lines;
}

} // namespace

std::optional<LibraryTone> ToneOf(const LibraryEntry& entry) {
    // An entry of record size passes at any address; the address matters only for one of slot
    // size.
    if (entry.length != kToneRecordSize && !IsWholeToneSlot(entry)) {
        return std::nullopt;
    }
    LibraryTone tone{entry.address, {}};
    // Both accepted lengths hold at least a full record. The copy leaves the result independent of
    // the entry's data.
    std::memcpy(tone.tone.data(), entry.data.get(), kToneRecordSize);
    return tone;
}

void PrintTone(std::ostream& out, const LibraryTone& entry) {
    // One write per tone, of lines made once: a dump holds thousands of tones
    // with the same few values, and formatting each again cost most of the
    // time.
    const ToneRecord& tone = entry.tone;
    const char* name = reinterpret_cast<const char*>(tone.data() + kToneName);
    char address[16];
    std::snprintf(address, sizeof address, "%lx", static_cast<unsigned long>(entry.address));
    // One buffer per thread, emptied for each tone, so that its memory can be used again.
    thread_local std::string text;
    text.clear();
    text.append("Tone @ 0x").append(address).append(": ");
    // The name field need not end in a NUL, so the search is bounded by its length and the text
    // stops at the first NUL, if there is one.
    text.append(name, std::find(name, name + kToneNameLength, '\0')).append("\n");
    text.append("  Structure 1-2: ").append(StructureText(tone[kToneStructure12])).append("\n");
    text.append("  Structure 3-4: ").append(StructureText(tone[kToneStructure34])).append("\n");
    text.append("  Partial mute:");
    for (int p = 0; p < kPartialCount; ++p) {
        text.append(" ").append(std::to_string(p + 1));
        // Bit p belongs to partial p + 1: a mute byte of 0x05 prints 1=on, 2=off, 3=on.
        text.append((tone[kTonePartialMute] >> p) & 1 ? "=on" : "=off");
    }
    text.append("\n  Env Mode: ").append(Word(WordList::EnvMode, tone[kToneEnvMode] & 1));
    text.append("\n");
    const ParameterLines& lines = AllParameterLines();
    for (int p = 0; p < kPartialCount; ++p) {
        text.append("  Partial ").append(std::to_string(p + 1)).append(": ");
        text.append(WaveformCaption(tone, p)).append("\n");
        ConstPartialRecord partial = Partial(tone, p);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The parameter's offset finds its byte in the partial, and that byte picks the
            // finished line, newline included.
            text.append(lines[i][partial[ToneParameterTable()[i].offset]]);
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace varnock::cli
