/*
 * Breeds tones in rounds kept on a stack: the constructor makes the first, NextRound adds one
 * grown from picked candidates of the latest, and Back removes it. Each round goes through Breed,
 * which asks Candidate for one tone at a time. All draws come from one shared generator, so their
 * order decides the result.
 */
#include "core/tone/ToneExplorer.h"

#include <algorithm>

#include "core/tone/ToneMorph.h"

namespace varnock {

namespace {

std::uint16_t DrawSeed(MutationRandom& random) {
    return static_cast<std::uint16_t>(random.Next() ^ (random.Next() << 1));
}

} // namespace

ToneRecord CrossTones(const ToneRecord& a, const ToneRecord& b, const ToneParameterSet& set,
                      MutationRandom& random) {
    const auto mask = set.Mask();
    ToneRecord result = a;
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        // Skipped bytes take no draw, so a different set also changes what later bytes receive.
        if (!mask.test(static_cast<std::size_t>(offset))) {
            continue;
        }
        if (MorphRuleOf(offset) == MorphRule::Interpolate) {
            const int at = random.Next() % (kMorphEnd + 1);
            const int delta = (b[offset] - a[offset]) * at;
            // Integer division cuts toward zero, so kMorphMiddle is added with the sign of delta
            // to round rises and falls alike.
            result[offset] = static_cast<std::uint8_t>(
                a[offset] + (delta + (delta < 0 ? -1 : 1) * kMorphMiddle) / kMorphEnd);
        } else if ((random.Next() & 1) != 0) {
            result[offset] = b[offset];
        }
    }
    return result;
}

ToneExplorer::ToneExplorer(std::span<const ToneRecord> parents, const ExploreSettings& settings,
                           std::uint32_t seed)
    : settings_(settings), random_(seed) {
    const auto used = parents.first(std::min<std::size_t>(parents.size(), kMaxExploreParents));
    Breed({used.begin(), used.end()});
}

bool ToneExplorer::NextRound(std::span<const int> picks) {
    const std::vector<ToneRecord>& candidates = Candidates();
    if (picks.empty() || picks.size() > kMaxExplorePicks) {
        return false;
    }
    std::vector<ToneRecord> parents;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const int pick = picks[i];
        const bool repeated =
            std::find(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(i), pick) !=
            picks.begin() + static_cast<std::ptrdiff_t>(i);
        if (pick < 0 || pick >= static_cast<int>(candidates.size()) || repeated) {
            return false;
        }
        // Copies the tone, because Breed adds to rounds_ and that may move the candidates.
        parents.push_back(candidates[static_cast<std::size_t>(pick)]);
    }
    Breed(std::move(parents));
    return true;
}

bool ToneExplorer::Back() {
    // The first round always stays, so Parents and Candidates have a round to read.
    if (rounds_.size() < 2) {
        return false;
    }
    // The generator isn't wound back, so a new round continues from its present state.
    rounds_.pop_back();
    return true;
}

void ToneExplorer::Breed(std::vector<ToneRecord> parents) {
    Round round{std::move(parents), {}};
    // Candidate divides by the number of parents, so it must not run without any.
    if (!round.parents.empty()) {
        for (int i = 0; i < settings_.count; ++i) {
            round.candidates.push_back(Candidate(round.parents, i));
        }
    }
    rounds_.push_back(std::move(round));
}

// Odd candidates cross two different parents when there are two; every
// candidate then takes a mutation at the chosen amount.
ToneRecord ToneExplorer::Candidate(const std::vector<ToneRecord>& parents, int index) {
    const int count = static_cast<int>(parents.size());
    // Parents take turns in pairs of candidates: with three, candidates 0 and 1 use the first, 2
    // and 3 the second.
    const ToneRecord& base = parents[static_cast<std::size_t>((index / 2) % count)];
    ToneRecord tone = base;
    if (count > 1 && index % 2 == 1) {
        const int a = random_.Next() % count;
        // Adds 1 to count - 1, so b never lands on a: with count 3, a = 2 and a draw of 1, b is 4
        // % 3 = 1.
        const int b = (a + 1 + random_.Next() % (count - 1)) % count;
        tone = CrossTones(parents[static_cast<std::size_t>(a)],
                          parents[static_cast<std::size_t>(b)], settings_.set, random_);
    }
    ToneRecord mutated = tone;
    MutateTone(mutated, DrawSeed(random_), ToneLocks{}, settings_.amount);
    return settings_.set.Confine(tone, mutated);
}

} // namespace varnock
