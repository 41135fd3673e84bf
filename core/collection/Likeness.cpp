#include "core/collection/Likeness.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace varnock {
namespace {

// A partial byte and how much it counts for the sound, and the largest
// value it stores.
struct Feature {
    int offset;
    int weight;
    int maximum;
};

// Waveform and pitch count most; envelope times and key follows least.
constexpr Feature kPartialFeatures[] = {
    {kPartialWaveform, 8, 3},
    {kPartialPcmWave, 8, 127},
    {kPartialPitchCoarse, 6, 96},
    {kPartialPitchFine, 2, 100},
    {kPartialPitchKeyFollow, 2, 16},
    {kPartialPulseWidth, 3, 100},
    {kPartialPEnvDepth, 2, 10},
    {kPartialLfoRate, 1, 100},
    {kPartialLfoDepth, 2, 100},
    {kPartialTvfCutoff, 6, 100},
    {kPartialTvfResonance, 4, 30},
    {kPartialTvfKeyFollow, 1, 16},
    {kPartialTvfEnvDepth, 4, 100},
    {kPartialTvfEnvTime1, 2, 100},
    {kPartialTvfEnvTime1 + 1, 1, 100},
    {kPartialTvfEnvLevel1, 2, 100},
    {kPartialTvfEnvSustainLevel, 3, 100},
    {kPartialTvaLevel, 4, 100},
    {kPartialTvaVeloSens, 1, 100},
    {kPartialTvaEnvTime1, 3, 100},
    {kPartialTvaEnvTime1 + 1, 2, 100},
    {kPartialTvaEnvTime4, 3, 100},
    {kPartialTvaEnvLevel1, 2, 100},
    {kPartialTvaEnvSustainLevel, 4, 100},
};
constexpr int kPartialFeatureCount = static_cast<int>(std::size(kPartialFeatures));
// Structures, then per partial whether and how loud it is heard, then its features.
constexpr int kToneCommonFeatures = 2;
constexpr int kPerPartial = 1 + kPartialFeatureCount;
constexpr int kToneFeatureSize = kToneCommonFeatures + kPartialCount * kPerPartial;
constexpr int kStructureWeight = 10;
constexpr std::uint8_t kFull = 255;

std::uint8_t Scaled(std::uint8_t value, int maximum) {
    return static_cast<std::uint8_t>(std::min(int{value}, maximum) * kFull / maximum);
}

std::vector<std::uint8_t> ToneFeatures(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> features;
    features.reserve(kToneFeatureSize);
    features.push_back(Scaled(bytes[kToneStructure12], kStructureCount - 1));
    features.push_back(Scaled(bytes[kToneStructure34], kStructureCount - 1));
    for (int p = 0; p < kPartialCount; ++p) {
        const std::span<const std::uint8_t> partial =
            bytes.subspan(static_cast<std::size_t>(PartialStart(p)), kPartialRecordSize);
        const bool on = (bytes[kTonePartialMute] >> p) & 1;
        features.push_back(on ? Scaled(partial[kPartialTvaLevel], 100) : 0);
        for (const Feature& feature : kPartialFeatures) {
            features.push_back(
                Scaled(partial[static_cast<std::size_t>(feature.offset)], feature.maximum));
        }
    }
    return features;
}

double ToneLikeness(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    double distance = 0;
    double most = 0;
    const auto add = [&](double weight, int x, int y) {
        distance += weight * std::abs(x - y);
        most += weight * kFull;
    };
    add(kStructureWeight, a[0], b[0]);
    add(kStructureWeight, a[1], b[1]);
    for (int p = 0; p < kPartialCount; ++p) {
        const std::size_t at = kToneCommonFeatures + static_cast<std::size_t>(p * kPerPartial);
        // A partial counts as much as it is heard in either sound: one that
        // is silent in both shapes neither.
        const double heard = std::max(a[at], b[at]) / double{kFull};
        add(kPartialFeatureCount * heard, a[at], b[at]);
        for (int f = 0; f < kPartialFeatureCount; ++f) {
            const std::size_t i = at + 1 + static_cast<std::size_t>(f);
            add(kPartialFeatures[f].weight * heard, a[i], b[i]);
        }
    }
    return most > 0 ? 100.0 * (1.0 - distance / most) : 100.0;
}

} // namespace

std::vector<std::uint8_t> SoundFeatures(RecordKind kind, std::span<const std::uint8_t> bytes) {
    if (kind == RecordKind::Tone && bytes.size() >= kToneRecordSize) {
        return ToneFeatures(bytes);
    }
    std::vector<std::uint8_t> features(bytes.begin(), bytes.end());
    if (kind == RecordKind::Patch && features.size() >= kPatchName + kPatchNameLength) {
        features.erase(features.begin() + kPatchName,
                       features.begin() + kPatchName + kPatchNameLength);
    }
    return features;
}

double Likeness(RecordKind kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) {
        return 0;
    }
    if (kind == RecordKind::Tone && a.size() == kToneFeatureSize) {
        return ToneLikeness(a, b);
    }
    // Bytes of 0 to 127: each byte the same counts alike.
    double distance = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        distance += std::abs(int{a[i]} - int{b[i]}) / 127.0;
    }
    return a.empty() ? 100.0
                     : 100.0 * (1.0 - std::min(1.0, distance / static_cast<double>(a.size())));
}

} // namespace varnock
