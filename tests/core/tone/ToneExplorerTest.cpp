/*
 * Checks which bytes a parameter set holds, how a set is kept as text, and how the explorer breeds
 * rounds of candidate tones from parents. An explorer starts in round 1 from its parents, a set,
 * an amount, a count and a seed. Picking candidates makes them the parents of the next round, and
 * going back restores the round before. The tests build their parents from one seeded helper, so
 * byte values are repeatable and within range. Sets matter throughout: bytes outside them must
 * come through crossing and mutation unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/tone/ToneExplorer.h"
#include "core/tone/ToneParameterSet.h"
#include "core/tone/ToneParameterTable.h"

using namespace varnock;

namespace {

// A tone with every edited byte inside its range, varied by seed.
ToneRecord InRange(int seed) {
    ToneRecord tone{};
    // The first pass gives each byte 0 or 1, so bytes that no parameter edits also vary between
    // neighbours and with an odd change of seed. The second pass overwrites the edited ones.
    for (int offset = 0; offset < kToneRecordSize; ++offset) {
        tone[offset] = static_cast<std::uint8_t>((offset * 7 + seed) % 2);
    }
    for (int p = 0; p < kPartialCount; ++p) {
        for (const ToneParameter& entry : ToneParameterTable()) {
            // The remainder is taken by maximum + 1, so the maximum itself can occur and nothing
            // above it can. With offset 3, partial index 1 and seed 0 the sum is 39 + 5 = 44,
            // which stays 44 for a maximum of 100 and becomes 0 for a maximum of 10.
            tone[PartialStart(p) + entry.offset] = static_cast<std::uint8_t>(
                (entry.offset * 13 + p * 5 + seed) % (entry.StoredMaximum() + 1));
        }
    }
    return tone;
}

// Bytes of the common area come before the partials and have no entry here. For the rest, the
// remainder drops which partial the byte lies in, since the four share one parameter table.
int EntryOf(int offset) {
    return offset < kToneCommonSize
               ? kNoParameter
               : ToneParameterForOffset((offset - kToneCommonSize) % kPartialRecordSize);
}

struct NamedSet {
    const char* name;
    ToneParameterSet set;
};

std::vector<NamedSet> Sets() {
    // The partial index counts from 0, so 2 is the partial called 3.
    return {{"all TVF", ToneParameterSet::AllTvf()},
            {"envelopes only", ToneParameterSet::EnvelopesOnly()},
            {"partial 3 only", ToneParameterSet::OnePartial(2)}};
}

} // namespace

TEST(ToneParameterSet, NamedSetsHoldTheirParametersOnly) {
    const ToneParameterSet tvf = ToneParameterSet::AllTvf();
    const ToneParameterSet envelopes = ToneParameterSet::EnvelopesOnly();
    const ToneParameterSet third = ToneParameterSet::OnePartial(2);
    const ToneParameterSet most = ToneParameterSet::AllButNameAndStructure();
    const int p0 = PartialStart(0);
    EXPECT_TRUE(tvf.Contains(p0 + kPartialTvfCutoff));
    EXPECT_TRUE(tvf.Contains(PartialStart(3) + kPartialTvfEnvTime4));
    EXPECT_FALSE(tvf.Contains(p0 + kPartialTvaLevel));
    EXPECT_TRUE(envelopes.Contains(p0 + kPartialPEnvTime1));
    EXPECT_TRUE(envelopes.Contains(p0 + kPartialTvaEnvSustainLevel));
    EXPECT_FALSE(envelopes.Contains(p0 + kPartialTvfCutoff));
    EXPECT_FALSE(envelopes.Contains(p0 + kPartialTvfEnvCarried));
    EXPECT_TRUE(third.Contains(PartialStart(2) + kPartialLfoRate));
    EXPECT_FALSE(third.Contains(PartialStart(1) + kPartialLfoRate));
    // Even the widest of these sets leaves out name, structure and waves; the last two have to be
    // switched on, as is done below.
    for (const ToneParameterSet& set : {tvf, envelopes, third, most}) {
        EXPECT_FALSE(set.Contains(kToneName));
        EXPECT_FALSE(set.Contains(kToneStructure12));
        EXPECT_FALSE(set.Contains(p0 + kPartialPcmWave));
    }
    ToneParameterSet opted = most;
    opted.SetStructure(true);
    opted.SetWaves(true);
    EXPECT_TRUE(opted.Contains(kToneStructure34));
    EXPECT_TRUE(opted.Contains(PartialStart(1) + kPartialWaveform));
    // Switching on structure and waves must not let the name in, here tried on its fourth
    // character.
    EXPECT_FALSE(opted.Contains(kToneName + 3));
}

// What the settings file keeps reads back as the same set, and anything
// else is refused rather than read as some other set.
TEST(ToneParameterSet, TextKeepsGroupSetsAndRefusesTheRest) {
    // The second argument is a bit mask of partials with bit 0 for partial 1, so 0b0110 is
    // partials 2 and 3, as the text shows. The two flags after it are structure and waves, in that
    // order.
    const ToneParameterSet tvfOfTwo =
        ToneParameterSet::OfGroups((1U << static_cast<int>(PartialGroup::Tvf)) |
                                       (1U << static_cast<int>(PartialGroup::TvfEnv)),
                                   0b0110, false, true);
    EXPECT_EQ(ToneSetText(tvfOfTwo), "groups=Tvf,TvfEnv;partials=2,3;structure=no;waves=yes");
    EXPECT_FALSE(tvfOfTwo.Contains(PartialStart(0) + kPartialTvfCutoff));
    EXPECT_TRUE(tvfOfTwo.Contains(PartialStart(1) + kPartialTvfCutoff));
    // The waves flag adds the PCM wave of a chosen partial, although the mask names just the Tvf
    // and TvfEnv groups.
    EXPECT_TRUE(tvfOfTwo.Contains(PartialStart(2) + kPartialPcmWave));
    // Whole groups take the bytes no parameter edits, which switch with them.
    EXPECT_FALSE(ToneParameterSet::AllTvf().Contains(PartialStart(0) + kPartialTvfEnvCarried));
    EXPECT_TRUE(tvfOfTwo.Contains(PartialStart(1) + kPartialTvfEnvCarried));
    // Starts after the name, which even the set of everything does not promise to hold.
    for (int offset = kToneNameLength; offset < kToneRecordSize; ++offset) {
        EXPECT_TRUE(ToneParameterSet::Everything().Contains(offset)) << offset;
    }
    // The last set has neither groups nor partials, so its lists are written empty and must still
    // be readable.
    for (const ToneParameterSet& set : {tvfOfTwo, ToneParameterSet::Everything(),
                                        ToneParameterSet::OfGroups(0, 0, true, false)}) {
        const auto read = ParseToneSet(ToneSetText(set));
        ASSERT_TRUE(read) << ToneSetText(set);
        EXPECT_EQ(*read, set) << ToneSetText(set);
    }
    // Fields may come in another order and with spaces around names, values and separators.
    EXPECT_EQ(
        ParseToneSet(" waves = no ; groups = Tva ; structure = yes ; partials = 4 "),
        ToneParameterSet::OfGroups(1U << static_cast<int>(PartialGroup::Tva), 0b1000, true, false));
    // A text is refused for a missing field, an unknown group, a partial past 4, a value other
    // than yes or no, or a field that is not known. All four fields are needed.
    for (const char* wrong : {"", "groups=Tvf;partials=1;structure=no",
                              "groups=Filter;partials=1;structure=no;waves=no",
                              "groups=Tvf;partials=5;structure=no;waves=no",
                              "groups=Tvf;partials=1;structure=maybe;waves=no",
                              "groups=Tvf;partials=1;structure=no;waves=no;name=yes", "Tvf"}) {
        EXPECT_FALSE(ParseToneSet(wrong)) << wrong;
    }
}

TEST(ToneExplorer, CandidatesChangeOnlyTheChosenSetAndStayInRange) {
    for (const NamedSet& named : Sets()) {
        SCOPED_TRACE(named.name);
        // Parents that differ only inside the set, so any byte outside it
        // that moved was changed by the round.
        const ToneRecord base = InRange(0);
        const std::array parents{base, named.set.Confine(base, InRange(3)),
                                 named.set.Confine(base, InRange(8))};
        ToneExplorer explorer(parents, {named.set, 100, kDefaultCandidateCount}, 7);
        // Moves on to round 2 before checking, so the loop sees round 2 first and, after stepping
        // back, round 1. The last step back has no earlier round to return to, and its result is
        // not looked at.
        ASSERT_TRUE(explorer.NextRound(std::array{0, 5}));
        for (int round = 0; round < 2; ++round) {
            int changed = 0;
            for (const ToneRecord& candidate : explorer.Candidates()) {
                for (int offset = 0; offset < kToneRecordSize; ++offset) {
                    const bool fromParent = std::ranges::any_of(parents, [&](const ToneRecord& p) {
                        return p[offset] == candidate[offset];
                    });
                    if (!named.set.Contains(offset)) {
                        // The parents agree outside the set, so the first one stands for all of
                        // them, in round 2 as well.
                        EXPECT_EQ(candidate[offset], parents[0][offset]) << offset;
                        continue;
                    }
                    // Counts values found in none of the starting parents. Without some of these
                    // the range check would only be reading back values that were in range to
                    // begin with.
                    changed += fromParent ? 0 : 1;
                    const int entry = EntryOf(offset);
                    ASSERT_NE(entry, kNoParameter) << offset;
                    EXPECT_LE(candidate[offset], ToneParameterAt(entry)->StoredMaximum()) << offset;
                }
            }
            EXPECT_GT(changed, 0);
            explorer.Back();
        }
    }
}

TEST(ToneExplorer, CrossingTakesEachValueFromEitherParentOrBetween) {
    const ToneRecord a = InRange(0);
    const ToneRecord b = InRange(40);
    ToneParameterSet set = ToneParameterSet::AllButNameAndStructure();
    set.SetWaves(true);
    MutationRandom random(11);
    int between = 0;
    for (int round = 0; round < 8; ++round) {
        const ToneRecord child = CrossTones(a, b, set, random);
        for (int offset = 0; offset < kToneRecordSize; ++offset) {
            const int low = std::min(a[offset], b[offset]);
            const int high = std::max(a[offset], b[offset]);
            EXPECT_GE(child[offset], low) << offset;
            EXPECT_LE(child[offset], high) << offset;
            // Only values strictly between the parents count. The sum runs over all eight
            // children, so one child made of plain copies does not fail the test.
            between += child[offset] > low && child[offset] < high ? 1 : 0;
        }
        // Confining the child to the set changes nothing, which means that its bytes outside the
        // set are those of the first parent.
        EXPECT_EQ(set.Confine(a, child), child);
    }
    EXPECT_GT(between, 0);

    // Pure crosses: at amount 0 the candidates of two parents are the
    // parents and their crosses, nothing else.
    ToneExplorer explorer(std::array{a, b}, {set, 0, kDefaultCandidateCount}, 3);
    for (const ToneRecord& candidate : explorer.Candidates()) {
        for (int offset = 0; offset < kToneRecordSize; ++offset) {
            EXPECT_GE(candidate[offset], std::min(a[offset], b[offset])) << offset;
            EXPECT_LE(candidate[offset], std::max(a[offset], b[offset])) << offset;
        }
    }
}

TEST(ToneExplorer, BackRestoresThePreviousRoundExactly) {
    ToneExplorer explorer(std::array<ToneRecord, 1>{InRange(1)}, {}, 5);
    EXPECT_FALSE(explorer.Back());
    // Kept as a separate copy, because the explorer's own candidates are replaced by the next
    // round.
    const std::vector<ToneRecord> first = explorer.Candidates();
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kDefaultCandidateCount));
    ASSERT_TRUE(explorer.NextRound(std::array{2, 9, 15}));
    const std::vector<ToneRecord> second = explorer.Candidates();
    // Parents follow the order of the picks, which are indices into the round just left.
    EXPECT_EQ(explorer.Parents(), (std::vector{first[2], first[9], first[15]}));
    ASSERT_TRUE(explorer.NextRound(std::array{0}));
    EXPECT_EQ(explorer.RoundNumber(), 3);
    ASSERT_TRUE(explorer.Back());
    EXPECT_EQ(explorer.Candidates(), second);
    ASSERT_TRUE(explorer.Back());
    EXPECT_EQ(explorer.Candidates(), first);
    EXPECT_EQ(explorer.Parents(), std::vector{InRange(1)});
    EXPECT_EQ(explorer.RoundNumber(), 1);
}

TEST(ToneExplorer, RefusesPicksThatAreNotOneToThreeDistinctCandidates) {
    ToneExplorer explorer(std::array<ToneRecord, 1>{InRange(1)}, {}, 5);
    const std::vector<ToneRecord> first = explorer.Candidates();
    // In turn: no pick, four picks, an index just past the last of the 16 candidates, a negative
    // index, and one candidate picked twice. A refusal must leave both the candidates and the
    // round number as they were.
    const std::vector<std::vector<int>> bad{{}, {0, 1, 2, 3}, {16}, {-1}, {4, 4}};
    for (const std::vector<int>& picks : bad) {
        EXPECT_FALSE(explorer.NextRound(picks));
        EXPECT_EQ(explorer.Candidates(), first);
        EXPECT_EQ(explorer.RoundNumber(), 1);
    }
}

TEST(ToneExplorer, TheSameSeedAndPicksGiveTheSameRounds) {
    const std::array parents{InRange(0), InRange(9)};
    ToneExplorer one(parents, {}, 42);
    ToneExplorer two(parents, {}, 42);
    ToneExplorer other(parents, {}, 43);
    EXPECT_EQ(one.Candidates(), two.Candidates());
    EXPECT_NE(one.Candidates(), other.Candidates());
    // The second round must agree as well, so the explorers have to be in the same random state
    // after their first round, not just start alike.
    ASSERT_TRUE(one.NextRound(std::array{3, 4}));
    ASSERT_TRUE(two.NextRound(std::array{3, 4}));
    EXPECT_EQ(one.Candidates(), two.Candidates());
}
