#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/synth/ToneRecord.h"

namespace varnock {

// How a stored byte of a tone parameter becomes text.
enum class DisplayKind : std::uint16_t {
    BiasPoint = 1,
    KeyFollow = 2,
    Note = 3,
    Number = 4,
    OffOn = 5,
};

// The envelope graph a parameter moves a point of.
enum class EnvGraph : std::uint8_t {
    Pitch = 1,
    Tva = 2,
    Tvf = 3,
    None = 255,
};

// One editable partial byte. It stores 0 to maximum - minimum; steps are in
// stored units.
struct ToneParameter {
    std::uint8_t offset;
    DisplayKind kind;
    std::string_view name;
    std::int8_t minimum;
    std::int8_t maximum;
    std::uint16_t lineStep;
    std::uint16_t pageStep;
    EnvGraph graph;

    constexpr int StoredMaximum() const { return maximum - minimum; }
};

constexpr int kToneParameterCount = 51;
// The editor binds its controls by entry: the upper grid holds entries 0 to
// 43, each partial's own block the rest.
constexpr int kUpperParameterCount = 44;
constexpr int kToneParameterNameSize = 24;
constexpr int kNoParameter = -1;

std::span<const ToneParameter, kToneParameterCount> ToneParameterTable();
// nullptr outside 0 to 50.
const ToneParameter* ToneParameterAt(int entry);
// The entry that edits a partial byte, or kNoParameter.
int ToneParameterForOffset(int offset);

// "?" for a kind outside the enumeration or a byte beyond its word list.
std::string FormatValue(DisplayKind kind, std::uint8_t stored, int minimum);
// Only a Number is shifted by the entry's minimum.
std::string FormatParameter(const ToneParameter& parameter, std::uint8_t stored);
// Every text the parameter's display can show: one per seven-bit byte, since a
// library may store more than the range allows and the display shows it as it is.
std::vector<std::string> ValueTexts(const ToneParameter& parameter);
// Text of the lowest and highest stored value, as "-50..50"; "?" for no entry.
std::string RangeText(int entry);

// Per stored structure: bit 0 makes the pair's first partial a PCM partial,
// bit 1 the second.
inline constexpr std::array<std::uint8_t, kStructureCount> StructurePcmMask{0, 0, 1, 1, 2, 3, 3,
                                                                            0, 3, 0, 1, 2, 3};
// 0 (no PCM partial) for a structure byte beyond the table.
int PcmMask(int structure);
bool IsPcmPartial(const ToneRecord& tone, int partial);

// Bytes 4 and 5 of a PCM partial: index 0 to 255 (bank 2 from 128).
int PcmWaveIndex(ConstPartialRecord partial);
int PcmBank(ConstPartialRecord partial);
int PcmNumber(ConstPartialRecord partial);
std::string_view PcmWaveNameOf(ConstPartialRecord partial);

// The PCM wave's name, or the synthesizer waveform; "?" for no such partial.
std::string_view WaveformCaption(const ToneRecord& tone, int partial);

} // namespace varnock
