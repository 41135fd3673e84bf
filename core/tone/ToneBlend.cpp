/*
 * Moves the bytes of a tone toward other tones, one offset at a time and only where the parameter
 * set's mask allows it. Continuous decides for each byte whether it can take values in between.
 * Where it can't, BlendTones takes the whole byte from the heaviest tone and NudgeTone leaves it
 * alone. Both work on a copy and keep no state.
 */
#include "core/tone/ToneBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/tone/ToneMorph.h"

namespace varnock {

namespace {

bool Side(int value) {
    return value >= kBiasPointSide;
}

// Whether the byte moves by value at offset: a bias point only while every
// value involved points the same way; its range then is that side's.
bool Continuous(int offset, std::span<const int> values, int& low, int& high) {
    // values must not be empty, since its first entry decides the side; both callers put the
    // starting tone's byte there. low and high are meant for use only when the result is true.
    const MorphRule rule = MorphRuleOf(offset);
    low = 0;
    high = MorphMaximumOf(offset);
    if (rule == MorphRule::Interpolate) {
        return true;
    }
    if (rule != MorphRule::SameSide || !std::all_of(values.begin(), values.end(), [&](int v) {
            return Side(v) == Side(values.front());
        })) {
        return false;
    }
    if (Side(values.front())) {
        low = kBiasPointSide;
    } else {
        high = kBiasPointSide - 1;
    }
    return true;
}

} // namespace

ToneRecord BlendTones(const ToneRecord& base, std::span<const BlendTarget> targets,
                      const ToneParameterSet& set) {
    const auto used = targets.first(std::min<std::size_t>(targets.size(), kMaxBlendTargets));
    int total = 0;
    for (const BlendTarget& target : used) {
        total += target.tone ? std::clamp(target.weight, 0, kBlendWhole) : 0;
    }
    // Weights of 800 and 700 sum to 1500 and become about 533 and 467, leaving the base nothing.
    // Sums up to 1000 stay as they are.
    const double scale = total > kBlendWhole ? double{kBlendWhole} / total : 1.0;
    const auto weightOf = [&](const BlendTarget& target) {
        return target.tone ? std::clamp(target.weight, 0, kBlendWhole) * scale : 0.0;
    };
    const auto mask = set.Mask();
    ToneRecord result = base;
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        if (!mask.test(static_cast<std::size_t>(offset))) {
            continue;
        }
        std::vector<int> values{base[offset]};
        for (const BlendTarget& target : used) {
            if (target.tone) {
                values.push_back((*target.tone)[offset]);
            }
        }
        int low = 0;
        int high = 0;
        if (Continuous(offset, values, low, high)) {
            // A base of 40 with targets 80 at weight 250 and 60 at 500 gives 40 + 10 + 10 = 60.
            double value = base[offset];
            for (const BlendTarget& target : used) {
                if (target.tone) {
                    value +=
                        weightOf(target) * ((*target.tone)[offset] - base[offset]) / kBlendWhole;
                }
            }
            result[offset] = static_cast<std::uint8_t>(
                std::clamp(static_cast<int>(std::lround(value)), low, high));
            continue;
        }
        // Starts with the share left to the base. The strict comparison below lets the base win a
        // tie, and the earlier of two equal targets.
        double heaviest = kBlendWhole - std::min<double>(total * scale, kBlendWhole);
        for (const BlendTarget& target : used) {
            if (target.tone && weightOf(target) > heaviest) {
                heaviest = weightOf(target);
                result[offset] = (*target.tone)[offset];
            }
        }
    }
    return result;
}

ToneRecord NudgeTone(const ToneRecord& tone, const ToneRecord& target, int percent,
                     const ToneParameterSet& set) {
    const auto mask = set.Mask();
    ToneRecord result = tone;
    // Without this return the minimum step below would still move bytes at 0 percent.
    if (percent == 0) {
        return result;
    }
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        const int from = tone[offset];
        const int to = target[offset];
        int low = 0;
        int high = 0;
        const int values[] = {from, to};
        if (!mask.test(static_cast<std::size_t>(offset)) || from == to ||
            !Continuous(offset, values, low, high)) {
            continue;
        }
        const int delta = to - from;
        int step = static_cast<int>(std::lround(delta * percent / 100.0));
        // From 40 toward 43, 10 percent is 0.3 and rounds to 0, so the byte goes to 41, or to 39
        // at -10 percent.
        if (step == 0) {
            step = (delta > 0) == (percent > 0) ? 1 : -1;
        }
        // Matters above 100 percent: a delta of 4 at 150 percent gives 6, cut back to 4. Moving
        // away, only the byte's range limits the step.
        if (std::abs(step) > std::abs(delta) && percent > 0) {
            step = delta;
        }
        result[offset] = static_cast<std::uint8_t>(std::clamp(from + step, low, high));
    }
    return result;
}

} // namespace varnock
