/*
 * Decides which bytes of a tone may change, and turns such a choice into text and back. The
 * factories fill entry, partial and whole-group bits; Contains combines them for one byte, Mask
 * asks it for the whole record, and Confine uses the mask to merge a changed tone into its base.
 * Saved text holds whole groups, so ParseToneSet rebuilds a set through OfGroups rather than entry
 * by entry. The name bytes are refused by Contains and can pass only through Confine's own flag.
 */
#include "core/tone/ToneParameterSet.h"

#include <algorithm>

#include "core/tone/ToneLocks.h"

namespace varnock {

namespace {

// The index is the numeric value of PartialGroup, both when writing and when parsing, so the order
// must follow that enumeration. The spellings go into saved text; a changed one makes ParseToneSet
// refuse text that holds the old one.
constexpr std::string_view kGroupNames[kPartialGroupCount] = {"Pitch",  "Wave", "PitchEnv", "Tvf",
                                                              "TvfEnv", "Tva",  "TvaEnv"};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The parts of text between separators, trimmed; an empty text has none.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (Trimmed(text).empty()) {
        return parts;
    }
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        // On the last part end is npos, and substr cuts the oversized count to what is left. Empty
        // parts are kept: "a,,b" gives three, and ParseToneSet refuses the empty one.
        parts.push_back(Trimmed(text.substr(at, end - at)));
        if (end == std::string_view::npos) {
            return parts;
        }
        at = end + 1;
    }
}

std::optional<bool> YesNo(std::string_view text) {
    if (text == "yes") {
        return true;
    }
    if (text == "no") {
        return false;
    }
    return std::nullopt;
}

// Structure, waves and whole-group bits stay at their false defaults, so a byte no table entry
// edits is outside the set.
template <typename Predicate> ToneParameterSet AllPartialsWhere(Predicate wanted) {
    ToneParameterSet set;
    for (int p = 0; p < kPartialCount; ++p) {
        set.SetPartial(p, true);
    }
    for (int entry = 0; entry < kToneParameterCount; ++entry) {
        set.SetEntry(entry, wanted(*ToneParameterAt(entry)));
    }
    return set;
}

} // namespace

ToneParameterSet ToneParameterSet::AllTvf() {
    return AllPartialsWhere([](const ToneParameter& p) {
        const PartialGroup group = GroupOfPartialByte(p.offset);
        return group == PartialGroup::Tvf || group == PartialGroup::TvfEnv;
    });
}

ToneParameterSet ToneParameterSet::EnvelopesOnly() {
    return AllPartialsWhere([](const ToneParameter& p) { return p.graph != EnvGraph::None; });
}

ToneParameterSet ToneParameterSet::AllButNameAndStructure() {
    return AllPartialsWhere([](const ToneParameter&) { return true; });
}

ToneParameterSet ToneParameterSet::OnePartial(int partial) {
    ToneParameterSet set = AllButNameAndStructure();
    for (int p = 0; p < kPartialCount; ++p) {
        set.SetPartial(p, p == partial);
    }
    return set;
}

ToneParameterSet ToneParameterSet::Everything() {
    // (1U << n) - 1 sets the n lowest bits: for n = 4, 16 - 1 = 15, which is bits 0 to 3.
    return OfGroups((1U << kPartialGroupCount) - 1, (1U << kPartialCount) - 1, true, true);
}

ToneParameterSet ToneParameterSet::OfGroups(std::bitset<kPartialGroupCount> groups,
                                            std::bitset<kPartialCount> partials, bool structure,
                                            bool waves) {
    ToneParameterSet set;
    for (int entry = 0; entry < kToneParameterCount; ++entry) {
        const auto group = GroupOfPartialByte(ToneParameterAt(entry)->offset);
        set.SetEntry(entry, groups.test(static_cast<std::size_t>(group)));
    }
    set.partials_ = partials;
    // Kept beside the entries because a group also holds bytes that no entry edits; Contains
    // admits those through this bit.
    set.groups_ = groups;
    set.structure_ = structure;
    set.waves_ = waves;
    return set;
}

bool ToneParameterSet::HasGroup(PartialGroup group) const {
    if (groups_.test(static_cast<std::size_t>(group))) {
        return true;
    }
    // Without the group bit, one missing entry is enough to deny the group.
    for (int entry = 0; entry < kToneParameterCount; ++entry) {
        if (GroupOfPartialByte(ToneParameterAt(entry)->offset) == group && !HasEntry(entry)) {
            return false;
        }
    }
    return true;
}

void ToneParameterSet::SetEntry(int entry, bool on) {
    // bitset::set throws on a position out of range, so a bad index such as kNoParameter is
    // dropped here.
    if (entry >= 0 && entry < kToneParameterCount) {
        entries_.set(static_cast<std::size_t>(entry), on);
    }
}

void ToneParameterSet::SetPartial(int partial, bool on) {
    if (partial >= 0 && partial < kPartialCount) {
        partials_.set(static_cast<std::size_t>(partial), on);
    }
}

bool ToneParameterSet::HasEntry(int entry) const {
    return entry >= 0 && entry < kToneParameterCount &&
           entries_.test(static_cast<std::size_t>(entry));
}

bool ToneParameterSet::HasPartial(int partial) const {
    return partial >= 0 && partial < kPartialCount &&
           partials_.test(static_cast<std::size_t>(partial));
}

bool ToneParameterSet::Contains(int offset) const {
    // Name bytes are refused before the common block test below, which would otherwise count them
    // as structure.
    if (offset < kToneNameLength || offset >= kToneRecordSize) {
        return false;
    }
    if (offset < kToneCommonSize) {
        return structure_;
    }
    const int inTone = offset - kToneCommonSize;
    if (!HasPartial(inTone / kPartialRecordSize)) {
        return false;
    }
    const int inPartial = inTone % kPartialRecordSize;
    // Tested before entries and groups, so these two bytes follow the waves flag alone, even when
    // their whole group is chosen.
    if (inPartial == kPartialWaveform || inPartial == kPartialPcmWave) {
        return waves_;
    }
    // A byte without an entry yields kNoParameter, which HasEntry answers with false; the group
    // bit then decides.
    return HasEntry(ToneParameterForOffset(inPartial)) ||
           groups_.test(static_cast<std::size_t>(GroupOfPartialByte(inPartial)));
}

std::bitset<kToneRecordSize> ToneParameterSet::Mask() const {
    std::bitset<kToneRecordSize> mask;
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        mask.set(static_cast<std::size_t>(offset), Contains(offset));
    }
    return mask;
}

ToneRecord ToneParameterSet::Confine(const ToneRecord& base, const ToneRecord& changed,
                                     bool nameFromChanged) const {
    const std::bitset<kToneRecordSize> mask = Mask();
    ToneRecord result = base;
    // The mask never covers the name, so it needs this copy of its own, and the loop below leaves
    // it alone.
    if (nameFromChanged) {
        std::copy_n(changed.begin(), kToneNameLength, result.begin());
    }
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        if (mask.test(static_cast<std::size_t>(offset))) {
            result[offset] = changed[offset];
        }
    }
    return result;
}

std::vector<NamedToneSet> BuiltInToneSets() {
    std::vector<NamedToneSet> sets{{"All TVF", ToneParameterSet::AllTvf()},
                                   {"Envelopes only", ToneParameterSet::EnvelopesOnly()}};
    for (int p = 0; p < kPartialCount; ++p) {
        sets.push_back(
            {"Partial " + std::to_string(p + 1) + " only", ToneParameterSet::OnePartial(p)});
    }
    sets.push_back({kAllButNameAndStructure, ToneParameterSet::AllButNameAndStructure()});
    sets.push_back({kEverything, ToneParameterSet::Everything()});
    return sets;
}

std::string ToneSetText(const ToneParameterSet& set) {
    std::string groups;
    for (int g = 0; g < kPartialGroupCount; ++g) {
        // A group chosen only in part is left out, since the text has no way to name single
        // entries.
        if (set.HasGroup(static_cast<PartialGroup>(g))) {
            groups += (groups.empty() ? "" : ",") + std::string(kGroupNames[g]);
        }
    }
    std::string partials;
    for (int p = 0; p < kPartialCount; ++p) {
        if (set.HasPartial(p)) {
            partials += (partials.empty() ? "" : ",") + std::to_string(p + 1);
        }
    }
    return "groups=" + groups + ";partials=" + partials +
           ";structure=" + (set.Structure() ? "yes" : "no") +
           ";waves=" + (set.Waves() ? "yes" : "no");
}

// Fields may come in any order, and a repeated list adds to the earlier bits. Groups and partials
// may be missing or empty, meaning none, but both flags must be present.
std::optional<ToneParameterSet> ParseToneSet(std::string_view text) {
    std::bitset<kPartialGroupCount> groups;
    std::bitset<kPartialCount> partials;
    std::optional<bool> structure;
    std::optional<bool> waves;
    for (std::string_view field : Split(text, ';')) {
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = Trimmed(field.substr(0, equals));
        const std::string_view value = Trimmed(field.substr(equals + 1));
        if (key == "groups") {
            for (std::string_view name : Split(value, ',')) {
                const auto* found = std::find(std::begin(kGroupNames), std::end(kGroupNames), name);
                if (found == std::end(kGroupNames)) {
                    return std::nullopt;
                }
                groups.set(static_cast<std::size_t>(found - std::begin(kGroupNames)));
            }
        } else if (key == "partials") {
            for (std::string_view number : Split(value, ',')) {
                // One digit from 1 to kPartialCount: "3" sets bit 2, while "0", "12" and an empty
                // part are refused.
                if (number.size() != 1 || number[0] < '1' || number[0] > '0' + kPartialCount) {
                    return std::nullopt;
                }
                partials.set(static_cast<std::size_t>(number[0] - '1'));
            }
        } else if (key == "structure") {
            // A word other than yes or no empties the optional, and unless a later field sets it
            // again the check after the loop refuses the text.
            structure = YesNo(value);
        } else if (key == "waves") {
            waves = YesNo(value);
        } else {
            return std::nullopt;
        }
    }
    if (!structure || !waves) {
        return std::nullopt;
    }
    return ToneParameterSet::OfGroups(groups, partials, *structure, *waves);
}

} // namespace varnock
