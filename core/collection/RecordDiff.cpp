/*
 * Finds what two records set differently by turning both sides into display text and keeping the
 * pairs whose texts are unequal. Whole tones are copied into fixed-size arrays and put through a
 * series of text functions; patches, timbres and the system area are walked by offset through the
 * field lookup; a tone too short for that is listed byte by byte. Because texts are compared, two
 * stored values that read alike give no entry.
 */
#include "core/collection/RecordDiff.h"

#include <algorithm>
#include <functional>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "core/synth/WordLists.h"
#include "core/tone/MemoryWords.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {
namespace {

constexpr int kMaxStructure = kStructureCount - 1;

ToneRecord ToTone(std::span<const std::uint8_t> bytes) {
    ToneRecord tone{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), tone.size()), tone.begin());
    return tone;
}

std::string ToneName(const ToneRecord& tone) {
    const char* name = reinterpret_cast<const char*>(tone.data() + kToneName);
    std::string text(name, std::find(name, name + kToneNameLength, '\0'));
    // For a name of nothing but spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Stored from 0, shown from 1: a stored 0 reads "1". Values past the last structure all read "?",
// so two different ones among them count as equal.
std::string StructureText(std::uint8_t stored) {
    return stored <= kMaxStructure ? std::to_string(stored + 1) : "?";
}

// Bit n belongs to partial n counted from 0: a mute byte of 5 (binary 0101) gives "on" for
// partials 0 and 2 and "off" for 1 and 3.
std::string MuteText(std::uint8_t mute, int partial) {
    return (mute >> partial) & 1 ? "on" : "off";
}

using ToneText = std::function<std::string(const ToneRecord&)>;

// Calls text on both tones before it returns, which is why callers may pass lambdas that capture
// loop variables by reference.
void Compare(std::vector<ParameterDifference>& out, const std::string& part,
             const std::string& parameter, const ToneRecord& a, const ToneRecord& b,
             const ToneText& text) {
    std::string first = text(a);
    std::string second = text(b);
    if (first != second) {
        out.push_back({part, parameter, std::move(first), std::move(second)});
    }
}

std::vector<ParameterDifference> DiffTones(const ToneRecord& a, const ToneRecord& b) {
    std::vector<ParameterDifference> out;
    const std::string common = "Common";
    Compare(out, common, "Name", a, b, ToneName);
    Compare(out, common, "Structure 1-2", a, b,
            [](const ToneRecord& t) { return StructureText(t[kToneStructure12]); });
    Compare(out, common, "Structure 3-4", a, b,
            [](const ToneRecord& t) { return StructureText(t[kToneStructure34]); });
    for (int p = 0; p < kPartialCount; ++p) {
        Compare(out, common, "Partial mute " + std::to_string(p + 1), a, b,
                [p](const ToneRecord& t) { return MuteText(t[kTonePartialMute], p); });
    }
    // Just the lowest bit is read, so bytes 0 and 2 count as the same mode.
    Compare(out, common, "Env Mode", a, b, [](const ToneRecord& t) {
        return std::string(Word(WordList::EnvMode, t[kToneEnvMode] & 1));
    });
    for (int p = 0; p < kPartialCount; ++p) {
        const std::string part = "Partial " + std::to_string(p + 1);
        Compare(out, part, "Waveform", a, b,
                [p](const ToneRecord& t) { return std::string(WaveformCaption(t, p)); });
        // parameter.offset counts from the start of a partial, so one table serves all partials.
        for (const ToneParameter& parameter : ToneParameterTable()) {
            Compare(out, part, std::string(parameter.name), a, b, [&](const ToneRecord& t) {
                return FormatParameter(parameter, Partial(t, p)[parameter.offset]);
            });
        }
    }
    return out;
}

// Field by field as the History words them; a field spanning several bytes
// (a tone reference, the name) is met once, at its first byte.
std::vector<ParameterDifference> DiffFields(MemoryArea area, const std::string& part,
                                            std::span<const std::uint8_t> a,
                                            std::span<const std::uint8_t> b) {
    std::vector<ParameterDifference> out;
    // Bytes past the shorter record's end are not compared.
    const std::size_t size = std::min(a.size(), b.size());
    for (std::uint32_t offset = 0; offset < size; ++offset) {
        const std::optional<ParameterField> field = FieldAt({area, 0, offset});
        if (!field || field->first != offset) {
            continue;
        }
        std::string first = FieldValue(*field, a.subspan(offset));
        std::string second = FieldValue(*field, b.subspan(offset));
        if (first != second) {
            out.push_back({part, field->name, std::move(first), std::move(second)});
        }
    }
    return out;
}

std::vector<ParameterDifference> DiffBytes(std::span<const std::uint8_t> first,
                                           std::span<const std::uint8_t> second) {
    std::vector<ParameterDifference> out;
    // Runs to the longer length: for records of 2 and 3 bytes, byte 2 is listed with "-" on the
    // shorter side.
    const std::size_t size = std::max(first.size(), second.size());
    for (std::size_t i = 0; i < size; ++i) {
        const std::string a = i < first.size() ? std::to_string(first[i]) : "-";
        const std::string b = i < second.size() ? std::to_string(second[i]) : "-";
        if (a != b) {
            out.push_back({"Record", "byte " + std::to_string(i), a, b});
        }
    }
    return out;
}

} // namespace

std::vector<ParameterDifference> DiffRecords(RecordKind kind, std::span<const std::uint8_t> first,
                                             std::span<const std::uint8_t> second) {
    // Both sides have to be whole tones; otherwise the tone case below breaks out of the switch to
    // the byte listing.
    if (kind == RecordKind::Tone && first.size() >= kToneRecordSize &&
        second.size() >= kToneRecordSize) {
        return DiffTones(ToTone(first), ToTone(second));
    }
    switch (kind) {
    case RecordKind::Patch:
        return DiffFields(MemoryArea::PatchMemory, "Patch", first, second);
    case RecordKind::Timbre:
        return DiffFields(MemoryArea::TimbreMemory, "Timbre", first, second);
    case RecordKind::System:
        return DiffFields(MemoryArea::System, "System", first, second);
    case RecordKind::Tone:
        break;
    }
    return DiffBytes(first, second);
}

} // namespace varnock
