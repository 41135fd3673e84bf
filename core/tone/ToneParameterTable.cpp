/*
 * Holds the description of each editable partial byte and turns stored bytes into display text and
 * PCM wave facts. Callers go from a byte offset to an entry with ToneParameterForOffset and on to
 * its record with ToneParameterAt; the first's kNoParameter becomes the second's nullptr, so the
 * two can be chained and checked once. Text runs through FormatParameter and FormatValue to the
 * shared value formatters. The PCM functions combine a pair's structure byte with a partial's
 * waveform and wave bytes. The table is constant and nothing here keeps state.
 */
#include "core/tone/ToneParameterTable.h"

#include "core/synth/PcmWaveNames.h"
#include "core/synth/WordLists.h"
#include "core/tone/ValueFormat.h"

namespace varnock {

namespace {

using K = DisplayKind;
using G = EnvGraph;

// Entry order is the binding order of the editor's controls, not the offset order.
constexpr std::array<ToneParameter, kToneParameterCount> kTable{{
    {kPartialPEnvTime1, K::Number, "P-Env Time 1", 0, 100, 1, 5, G::Pitch},
    {kPartialPEnvTime1 + 1, K::Number, "P-Env Time 2", 0, 100, 1, 5, G::Pitch},
    {kPartialPEnvTime1 + 2, K::Number, "P-Env Time 3", 0, 100, 1, 5, G::Pitch},
    {kPartialPEnvTime1 + 3, K::Number, "P-Env Time 4", 0, 100, 1, 5, G::Pitch},
    {kPartialPEnvLevel0, K::Number, "P-Env Level 0", -50, 50, 1, 5, G::Pitch},
    {kPartialPEnvLevel0 + 1, K::Number, "P-Env Level 1", -50, 50, 1, 5, G::Pitch},
    {kPartialPEnvLevel0 + 2, K::Number, "P-Env Level 2", -50, 50, 1, 5, G::Pitch},
    {kPartialPEnvEndLevel, K::Number, "P-Env End Level", -50, 50, 1, 5, G::Pitch},
    {kPartialPEnvDepth, K::Number, "P-Env Depth", 0, 10, 1, 2, G::None},
    {kPartialPEnvVeloSens, K::Number, "P-Env Velo Sens", 0, 3, 1, 2, G::None},
    {kPartialPEnvTimeKeyFollow, K::Number, "P-Env Time Key Follow", 0, 4, 1, 2, G::None},
    {kPartialPulseWidth, K::Number, "WG Pulse Width", 0, 100, 1, 5, G::None},
    {kPartialPwVeloSens, K::Number, "WG PW Velo Sens", -7, 7, 1, 2, G::None},
    {kPartialTvaLevel, K::Number, "TVA Level", 0, 100, 1, 5, G::None},
    {kPartialTvaVeloSens, K::Number, "TVA Velo Sens", -50, 50, 1, 5, G::None},
    {kPartialTvaBiasPoint1, K::BiasPoint, "TVA Bias Point 1", 0, 127, 1, 12, G::None},
    {kPartialTvaBiasLevel1, K::Number, "TVA Bias Level 1", -12, 0, 1, 2, G::None},
    {kPartialTvaBiasPoint2, K::BiasPoint, "TVA Bias Point 2", 0, 127, 1, 12, G::None},
    {kPartialTvaBiasLevel2, K::Number, "TVA Bias Level 2", -12, 0, 1, 2, G::None},
    {kPartialTvaEnvTimeKeyFollow, K::Number, "TVA-Env Time Key Follow", 0, 4, 1, 1, G::None},
    {kPartialTvaEnvTimeVeloFollow, K::Number, "TVA-Env Time Velo Follow", 0, 4, 1, 1, G::None},
    {kPartialTvaEnvTime1, K::Number, "TVA-Env Time 1", 0, 100, 1, 5, G::Tva},
    {kPartialTvaEnvTime1 + 1, K::Number, "TVA-Env Time 2", 0, 100, 1, 5, G::Tva},
    {kPartialTvaEnvTime1 + 2, K::Number, "TVA-Env Time 3", 0, 100, 1, 5, G::Tva},
    {kPartialTvaEnvTime4, K::Number, "TVA-Env Time 4", 0, 100, 1, 5, G::Tva},
    {kPartialTvaEnvLevel1, K::Number, "TVA-Env Level 1", 0, 100, 1, 5, G::Tva},
    {kPartialTvaEnvLevel2, K::Number, "TVA-Env Level 2", 0, 100, 1, 5, G::Tva},
    {kPartialTvaEnvSustainLevel, K::Number, "TVA-Env Sustain Level", 0, 100, 1, 5, G::Tva},
    {kPartialTvfCutoff, K::Number, "TVF Cutoff Freq", 0, 100, 1, 5, G::None},
    {kPartialTvfResonance, K::Number, "TVF Resonance", 0, 30, 1, 5, G::None},
    {kPartialTvfKeyFollow, K::KeyFollow, "TVF Key Follow", 0, 14, 1, 2, G::None},
    {kPartialTvfBiasPoint, K::BiasPoint, "TVF Bias Point", 0, 127, 1, 12, G::None},
    {kPartialTvfBiasLevel, K::Number, "TVF Bias Level", 0, 14, 1, 2, G::None},
    {kPartialTvfEnvDepth, K::Number, "TVF-Env Depth", 0, 100, 1, 5, G::None},
    {kPartialTvfEnvVeloSens, K::Number, "TVF-Env Velo Sens", 0, 100, 1, 5, G::None},
    {kPartialTvfEnvDepthKeyFollow, K::Number, "TVF-Env Depth Key Follow", 0, 4, 1, 1, G::None},
    {kPartialTvfEnvTime1, K::Number, "TVF-Env Time 1", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvTime1 + 1, K::Number, "TVF-Env Time 2", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvTime1 + 2, K::Number, "TVF-Env Time 3", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvTime4, K::Number, "TVF-Env Time 4", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvLevel1, K::Number, "TVF-Env Level 1", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvLevel2, K::Number, "TVF-Env Level 2", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvSustainLevel, K::Number, "TVF-Env Sustain Level", 0, 100, 1, 5, G::Tvf},
    {kPartialTvfEnvTimeKeyFollow, K::Number, "TVF-Env Time Key Follow", 0, 4, 1, 1, G::None},
    {kPartialPitchCoarse, K::Note, "WG Pitch Coarse", 0, 96, 1, 12, G::None},
    {kPartialPitchFine, K::Number, "WG Pitch Fine", -50, 50, 1, 5, G::None},
    {kPartialPitchKeyFollow, K::KeyFollow, "WG Pitch Key Follow", 0, 16, 1, 2, G::None},
    {kPartialLfoRate, K::Number, "P-LFO Rate", 0, 100, 1, 5, G::None},
    {kPartialLfoDepth, K::Number, "P-LFO Depth", 0, 100, 1, 5, G::None},
    {kPartialLfoModSens, K::Number, "P-LFO Mod Sens", 0, 100, 1, 5, G::None},
    {kPartialPitchBender, K::OffOn, "WG Pitch Bender", 0, 1, 1, 1, G::None},
}};

// Runs at compile time through the static_assert, so an entry whose name is longer than
// kToneParameterNameSize stops the build.
constexpr bool NamesFit() {
    for (const ToneParameter& p : kTable) {
        if (p.name.size() > static_cast<std::size_t>(kToneParameterNameSize)) {
            return false;
        }
    }
    return true;
}
static_assert(NamesFit());

constexpr std::string_view kUnknown = "?";

bool ValidPartial(int partial) {
    return partial >= 0 && partial < kPartialCount;
}

// Values above 1 in the waveform byte mean the second PCM bank; the lowest bit is left to the
// waveform name in WaveformCaption.
bool InBankTwo(ConstPartialRecord partial) {
    return partial[kPartialWaveform] > 1;
}

} // namespace

std::span<const ToneParameter, kToneParameterCount> ToneParameterTable() {
    return kTable;
}

const ToneParameter* ToneParameterAt(int entry) {
    return entry >= 0 && entry < kToneParameterCount ? &kTable[entry] : nullptr;
}

// Upper entries come first in the table, so a plain scan searches them first.
int ToneParameterForOffset(int offset) {
    // The offset is a place inside a partial, not inside the whole tone; one that matches no entry
    // falls through to kNoParameter.
    for (int entry = 0; entry < kToneParameterCount; ++entry) {
        if (kTable[entry].offset == offset) {
            return entry;
        }
    }
    return kNoParameter;
}

std::string FormatValue(DisplayKind kind, std::uint8_t stored, int minimum) {
    // There is no default case: a value cast from outside the enumeration leaves the switch and
    // gets the question mark below.
    switch (kind) {
    case DisplayKind::BiasPoint:
        return BiasPointText(stored);
    case DisplayKind::KeyFollow:
        return KeyFollowText(stored);
    case DisplayKind::Note:
        return NoteText(stored, minimum);
    case DisplayKind::Number:
        return NumberText(stored, minimum);
    case DisplayKind::OffOn:
        return OffOnText(stored);
    }
    return std::string(kUnknown);
}

std::string FormatParameter(const ToneParameter& parameter, std::uint8_t stored) {
    // Stored bytes count up from the minimum, so a Number needs it added back: P-Env Level 0 has
    // minimum -50, and stored 50 shows 0. The other kinds start at 0 in the table.
    const int minimum = parameter.kind == DisplayKind::Number ? parameter.minimum : 0;
    return FormatValue(parameter.kind, stored, minimum);
}

std::vector<std::string> ValueTexts(const ToneParameter& parameter) {
    std::vector<std::string> texts;
    constexpr int kLargestByte = 0x7F;
    // Pushed in byte order, so a text's index is the stored byte it belongs to.
    for (int b = 0; b <= kLargestByte; ++b) {
        texts.push_back(FormatParameter(parameter, static_cast<std::uint8_t>(b)));
    }
    return texts;
}

std::string RangeText(int entry) {
    const ToneParameter* parameter = ToneParameterAt(entry);
    if (!parameter) {
        return std::string(kUnknown);
    }
    // WG Pitch Fine spans -50 to 50, so its top is 50 - (-50) = 100, which FormatParameter shows
    // as 50. The table's largest span is 127, so the cast loses nothing.
    const auto top = static_cast<std::uint8_t>(parameter->StoredMaximum());
    return FormatParameter(*parameter, 0) + ".." + FormatParameter(*parameter, top);
}

int PcmMask(int structure) {
    return structure >= 0 && static_cast<std::size_t>(structure) < StructurePcmMask.size()
               ? StructurePcmMask[structure]
               : 0;
}

bool IsPcmPartial(const ToneRecord& tone, int partial) {
    // Rejected first, as a partial out of range would read some other byte as a structure.
    if (!ValidPartial(partial)) {
        return false;
    }
    // Partials 0 and 1 share the first structure byte, 2 and 3 the next. The remainder then picks
    // the bit: structure 4 has mask 2, so partial 0 gives 0 and partial 1 gives 1.
    const int structure = tone[kToneStructure12 + partial / 2];
    return (PcmMask(structure) >> (partial % 2)) & 1;
}

int PcmWaveIndex(ConstPartialRecord partial) {
    // Wave byte 5 is index 5 in bank one and 5 + 128 = 133 in bank two.
    return partial[kPartialPcmWave] + (InBankTwo(partial) ? kPcmBankSize : 0);
}

int PcmBank(ConstPartialRecord partial) {
    return InBankTwo(partial) ? 2 : 1;
}

int PcmNumber(ConstPartialRecord partial) {
    // Counts from 1 inside the bank, so it names a wave only together with PcmBank: index 133 is
    // bank 2, number 6.
    return partial[kPartialPcmWave] + 1;
}

std::string_view PcmWaveNameOf(ConstPartialRecord partial) {
    return PcmWaveName(PcmWaveIndex(partial));
}

std::string_view WaveformCaption(const ToneRecord& tone, int partial) {
    if (!ValidPartial(partial)) {
        return kUnknown;
    }
    const ConstPartialRecord record = Partial(tone, partial);
    // Must be decided before the waveform is named, because in a PCM partial that byte chooses the
    // bank.
    if (IsPcmPartial(tone, partial)) {
        return PcmWaveNameOf(record);
    }
    // The mask drops the bank bit: a stored 3 is looked up as word 1.
    return Word(WordList::Waveform, record[kPartialWaveform] & 1);
}

} // namespace varnock
