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
constexpr int kToneFeatureCount = kToneCommonFeatures + kPartialCount * kPerPartial;
// Sixteen levels a feature, two to a byte: the index keeps one set for each
// sound, and a search for likeness reads them all.
constexpr std::size_t kToneFeatureSize = (kToneFeatureCount + 1) / 2;
constexpr int kStructureWeight = 10;
constexpr int kFull = 15;

int Scaled(std::uint8_t value, int maximum) {
    return std::min(int{value}, maximum) * kFull / maximum;
}

int Level(std::span<const std::uint8_t> features, std::size_t i) {
    return (features[i / 2] >> (i % 2 * 4)) & 0x0F;
}

std::vector<std::uint8_t> Packed(const std::vector<int>& levels) {
    std::vector<std::uint8_t> packed((levels.size() + 1) / 2);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        packed[i / 2] = static_cast<std::uint8_t>(packed[i / 2] | levels[i] << (i % 2 * 4));
    }
    return packed;
}

std::vector<std::uint8_t> ToneFeatures(std::span<const std::uint8_t> bytes) {
    std::vector<int> features;
    features.reserve(kToneFeatureCount);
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
    return Packed(features);
}

// A partial's levels: how loud it is heard, then its features.
constexpr std::size_t PartialFirst(int p) {
    return kToneCommonFeatures + static_cast<std::size_t>(p * kPerPartial);
}

int LevelWeight(std::size_t i) {
    if (i < kToneCommonFeatures) {
        return kStructureWeight * kFull; // the structures count as fully heard
    }
    const std::size_t k = (i - kToneCommonFeatures) % kPerPartial;
    return k == 0 ? kPartialFeatureCount : kPartialFeatures[k - 1].weight;
}

constexpr int kPartialWeights = [] {
    int weights = kPartialFeatureCount;
    for (const Feature& feature : kPartialFeatures) {
        weights += feature.weight;
    }
    return weights;
}();

} // namespace

// For the sound compared with, the weighted distance of every level it may
// meet: of each level alone, and of each byte's two levels together, so
// that another sound costs one look-up a byte.
LikenessTo::LikenessTo(RecordKind kind, std::span<const std::uint8_t> features)
    : features_(features.begin(), features.end()),
      tone_(kind == RecordKind::Tone && features.size() == kToneFeatureSize) {
    if (!tone_) {
        return;
    }
    levelCosts_.resize(kToneFeatureCount * 16);
    for (std::size_t i = 0; i < kToneFeatureCount; ++i) {
        for (int level = 0; level < 16; ++level) {
            levelCosts_[i * 16 + static_cast<std::size_t>(level)] =
                static_cast<std::uint16_t>(LevelWeight(i) * std::abs(Level(features, i) - level));
        }
    }
    pairCosts_.resize(kToneFeatureSize * 256);
    for (std::size_t j = 0; j < kToneFeatureSize; ++j) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::size_t high =
                2 * j + 1 < kToneFeatureCount ? levelCosts_[(2 * j + 1) * 16 + byte / 16] : 0;
            pairCosts_[j * 256 + byte] =
                static_cast<std::uint16_t>(levelCosts_[2 * j * 16 + byte % 16] + high);
        }
    }
}

// The weighted distance over the levels first to last of another sound.
int LikenessTo::Distance(std::span<const std::uint8_t> other, std::size_t first,
                         std::size_t last) const {
    int sum = 0;
    std::size_t i = first;
    if (i % 2 == 1) {
        sum += levelCosts_[i * 16 + static_cast<std::size_t>(Level(other, i))];
        ++i;
    }
    for (; i + 1 <= last; i += 2) {
        sum += pairCosts_[i / 2 * 256 + other[i / 2]];
    }
    if (i == last) {
        sum += levelCosts_[i * 16 + static_cast<std::size_t>(Level(other, i))];
    }
    return sum;
}

// Whole numbers throughout: a search for likeness compares every sound.
double LikenessTo::ToneLikeness(std::span<const std::uint8_t> other) const {
    int distance = Distance(other, 0, kToneCommonFeatures - 1);
    int most = 2 * kStructureWeight * kFull * kFull;
    for (int p = 0; p < kPartialCount; ++p) {
        const std::size_t at = PartialFirst(p);
        // A partial counts as much as it is heard in either sound: one that
        // is silent in both shapes neither.
        const int heard = std::max(Level(features_, at), Level(other, at));
        distance += heard * Distance(other, at, at + kPerPartial - 1);
        most += heard * kPartialWeights * kFull;
    }
    return most > 0 ? 100.0 * (1.0 - static_cast<double>(distance) / most) : 100.0;
}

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

double LikenessTo::operator()(std::span<const std::uint8_t> other) const {
    if (other.size() != features_.size()) {
        return 0;
    }
    if (tone_) {
        return ToneLikeness(other);
    }
    // Bytes of 0 to 127: each byte the same counts alike.
    double distance = 0;
    for (std::size_t i = 0; i < other.size(); ++i) {
        distance += std::abs(int{features_[i]} - int{other[i]}) / 127.0;
    }
    return other.empty()
               ? 100.0
               : 100.0 * (1.0 - std::min(1.0, distance / static_cast<double>(other.size())));
}

double Likeness(RecordKind kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return LikenessTo(kind, a)(b);
}

} // namespace varnock
