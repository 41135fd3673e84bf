#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/synth/ToneRecord.h"
#include "core/tone/ToneMutation.h"
#include "core/tone/ToneParameterSet.h"

namespace varnock {

constexpr int kMaxExploreParents = 4;
constexpr int kMaxExplorePicks = 3;
constexpr int kDefaultCandidateCount = 16;

struct ExploreSettings {
    ToneParameterSet set = ToneParameterSet::AllButNameAndStructure();
    int amount = 50; // percent, as Mutate takes it
    int count = kDefaultCandidateCount;
};

// Each byte the set allows from a or b: continuous values anywhere between
// the two, switched ones from either side.
ToneRecord CrossTones(const ToneRecord& a, const ToneRecord& b, const ToneParameterSet& set,
                      MutationRandom& random);

// Rounds of a search: the candidates of a round grow from its parents by
// mutation and, with two parents or more, by crossing them. Only bytes in
// the settings' set change. The same seed and the same picks give the same
// rounds.
class ToneExplorer {
  public:
    // The first four parents are used; with none the round is empty.
    ToneExplorer(std::span<const ToneRecord> parents, const ExploreSettings& settings,
                 std::uint32_t seed);

    const std::vector<ToneRecord>& Parents() const { return rounds_.back().parents; }
    const std::vector<ToneRecord>& Candidates() const { return rounds_.back().candidates; }
    int RoundNumber() const { return static_cast<int>(rounds_.size()); }

    // Applies from the next round on.
    void SetSettings(const ExploreSettings& settings) { settings_ = settings; }

    // Breeds a new round from one to three distinct candidates of this one;
    // false, and nothing changes, for any other picks.
    bool NextRound(std::span<const int> picks);
    // Returns to the round before, as it was; false on the first round.
    bool Back();

  private:
    struct Round {
        std::vector<ToneRecord> parents;
        std::vector<ToneRecord> candidates;
    };

    void Breed(std::vector<ToneRecord> parents);
    ToneRecord Candidate(const std::vector<ToneRecord>& parents, int index);

    ExploreSettings settings_;
    MutationRandom random_;
    std::vector<Round> rounds_;
};

} // namespace varnock
