#include "core/tone/ToneParameterSet.h"

#include "core/tone/ToneLocks.h"

namespace varnock {

namespace {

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

void ToneParameterSet::SetEntry(int entry, bool on) {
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
    if (inPartial == kPartialWaveform || inPartial == kPartialPcmWave) {
        return waves_;
    }
    return HasEntry(ToneParameterForOffset(inPartial));
}

std::bitset<kToneRecordSize> ToneParameterSet::Mask() const {
    std::bitset<kToneRecordSize> mask;
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        mask.set(static_cast<std::size_t>(offset), Contains(offset));
    }
    return mask;
}

ToneRecord ToneParameterSet::Confine(const ToneRecord& base, const ToneRecord& changed) const {
    const std::bitset<kToneRecordSize> mask = Mask();
    ToneRecord result = base;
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
    sets.push_back({"All but name and structure", ToneParameterSet::AllButNameAndStructure()});
    return sets;
}

} // namespace varnock
