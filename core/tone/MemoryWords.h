#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneNames.h"
#include "core/synth/WordLists.h"

namespace varnock {

// The instrument's memory in the musician's words: which record a byte lies
// in, which parameter it holds and how its value reads. The History, the
// MIDI monitor, the library lists and the command line all word their
// lines through these functions, so a parameter reads the same everywhere.

enum class MemoryArea : std::uint8_t {
    System,
    TimbreTemp,
    PatchTemp,
    ToneTemp,
    TimbreMemory,
    PatchMemory,
    ToneMemory,
    WriteTone,
    WriteTimbre,
    WritePatch,
    Unknown,
};

// A byte of the instrument's memory: its area, the record in it and the
// byte in the record.
struct MemorySpot {
    MemoryArea area = MemoryArea::Unknown;
    int record = 0;
    std::uint32_t offset = 0;
};

MemorySpot LocateByte(SynthAddress address);
// The last record of the area address lies in that length bytes from it
// reach; the spot's own record for an unknown area.
int LastRecord(SynthAddress address, std::uint32_t length);

// "Tone memory i05", "Patch memory A11 - 1", "Timbre temp 3", "Tone temp 1",
// "Patch temp", "System"; empty for an unknown area.
std::string RecordWords(MemoryArea area, int record);
// The record alone: "i05", "A11 - 1", "3"; empty for an area of one record.
std::string SlotWords(MemoryArea area, int record);

enum class FieldKind : std::uint8_t {
    Number,   // the byte plus shift
    Note,     // a note name of the byte plus shift
    Tune,     // master tune in Hz and its step
    Words,    // an entry of words
    Channel,  // MIDI channel 1 to 16, "Off" beyond
    Name,     // length characters
    ToneRef,  // tone group and number, "i12" and the name when known
    ToneEntry // a partial byte of the tone parameter table, by entry
};

// One parameter: the bytes of its record it spans and how they read.
struct ParameterField {
    std::string name; // "Master tune", "Patch name", "TVA-Env Time 1"
    std::uint32_t first = 0;
    std::uint32_t length = 1;
    int partial = -1; // a tone's partial, 0 to 3; -1 elsewhere
    FieldKind kind = FieldKind::Number;
    int shift = 0; // Number and Note: added to the byte; ToneEntry: the entry
    WordList words = WordList::OffOn;
    std::string_view unit; // " Hz", after the value
};

// The parameter holding the byte at spot; none for bytes the program only
// carries.
std::optional<ParameterField> FieldAt(const MemorySpot& spot);
// Characters up to a zero byte, trailing blanks left out.
std::string NameWords(std::span<const std::uint8_t> bytes);
// The value of the field's bytes (at least field.length of them) as the
// editors show it, without the unit; a name in quotes, trailing blanks cut.
// names names a tone reference's tone; without it only the built-in groups.
std::string FieldValue(const ParameterField& field, std::span<const std::uint8_t> bytes,
                       const ToneNameTable* names = nullptr);

// A run of addresses a data set covers.
struct AddressSpan {
    SynthAddress address;
    std::uint32_t length;
};

// The records the spans cover, area by area (the system first, then by address):
// "system, patch memory A11-B88, tone memory i01-i64".
std::string CoverageWords(std::span<const AddressSpan> spans);

} // namespace varnock
