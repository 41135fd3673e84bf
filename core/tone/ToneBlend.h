#pragma once

#include <span>

#include "core/synth/ToneRecord.h"
#include "core/tone/ToneParameterSet.h"

namespace varnock {

constexpr int kMaxBlendTargets = 3;
constexpr int kBlendWhole = 1000; // weights are in per mille
constexpr int kNudgePercent = 10;

struct BlendTarget {
    const ToneRecord* tone = nullptr;
    int weight = 0; // 0..kBlendWhole; what the targets leave stays with the base
};

// The base moved toward the targets by their weights, within set: a
// continuous byte to the weighted mean, clamped to its range; a switched byte
// from whichever weighs most, the base winning ties. Weights beyond the
// whole are scaled down to it; more than three targets are not taken.
ToneRecord BlendTones(const ToneRecord& base, std::span<const BlendTarget> targets,
                      const ToneParameterSet& set);

// tone moved percent of the way toward target (away from it when percent is
// below zero), within set: continuous bytes only, by at least one step where
// they differ, never past the target and never out of range. Switched bytes
// stay.
ToneRecord NudgeTone(const ToneRecord& tone, const ToneRecord& target, int percent,
                     const ToneParameterSet& set);

} // namespace varnock
