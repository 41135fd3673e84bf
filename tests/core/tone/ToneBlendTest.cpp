/*
 * Checks the two ways of moving a tone toward others, a weighted blend and a percentage nudge, on
 * three bytes of the second partial. One is continuous and one switched, both inside the set, and
 * the third is continuous but outside it. Flat tones come from one helper, and single bytes are
 * then overwritten to set up a case.
 */
#include <gtest/gtest.h>

#include "core/tone/ToneBlend.h"
#include "core/tone/ToneMorph.h"
#include "core/tone/ToneParameterTable.h"

using namespace varnock;

namespace {

// Every edited byte at value, or the top of its range when value is past it.
ToneRecord AllAt(int value) {
    ToneRecord tone{};
    for (int p = 0; p < kPartialCount; ++p) {
        for (const ToneParameter& entry : ToneParameterTable()) {
            tone[PartialStart(p) + entry.offset] =
                static_cast<std::uint8_t>(std::min(value, entry.StoredMaximum()));
        }
    }
    return tone;
}

const int kCutoff = PartialStart(1) + kPartialTvfCutoff; // continuous, 0-100
const int kWave = PartialStart(1) + kPartialWaveform;    // switched
const int kLevel = PartialStart(1) + kPartialTvaLevel;   // continuous, outside TVF
const ToneParameterSet kSet = [] {
    ToneParameterSet set = ToneParameterSet::AllTvf();
    set.SetWaves(true);
    return set;
}();

} // namespace

TEST(BlendTones, WeightsPullEachByteWithinTheSet) {
    ToneRecord base = AllAt(0);
    ToneRecord up = AllAt(100);
    ToneRecord mid = AllAt(40);
    base[kWave] = 0;
    up[kWave] = 1;
    mid[kWave] = 1;
    struct Case {
        const char* what;
        std::vector<BlendTarget> targets;
        int cutoff;
        int wave;
    };
    // Weights are thousandths, and the base keeps what the targets leave. At 300 and 300 the base
    // holds 400: cutoff is 30 + 12 = 42, and the switched byte stays at the base's 0 because 400
    // beats either 300. Two weights of 1000 are scaled to 500 each, giving 50 + 20 = 70.
    const std::vector<Case> cases{
        {"nothing", {}, 0, 0},
        {"all on one", {{&up, 1000}}, 100, 1},
        {"a quarter", {{&up, 250}}, 25, 0},
        {"two halves", {{&up, 500}, {&mid, 500}}, 70, 1},
        {"over the whole, scaled", {{&up, 1000}, {&mid, 1000}}, 70, 1},
        {"base outweighs", {{&up, 300}, {&mid, 300}}, 42, 0},
        {"a fourth target is not taken", {{&mid, 0}, {&mid, 0}, {&mid, 0}, {&up, 1000}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToneRecord blend = BlendTones(base, c.targets, kSet);
        EXPECT_EQ(blend[kCutoff], c.cutoff);
        EXPECT_EQ(blend[kWave], c.wave);
        EXPECT_EQ(blend[kLevel], base[kLevel]);
    }
}

TEST(NudgeTone, TenPercentTowardOrAwayAtLeastAStepNeverPastOrOutOfRange) {
    ToneRecord tone = AllAt(50);
    ToneRecord target = AllAt(50);
    target[kWave] = 1;
    struct Case {
        int from;
        int to;
        int percent;
        int wanted;
    };
    // A tenth of the gap from 50 to 100 is 5, hence 55 or 45. From 50 to 53 it is 0.3, raised to
    // one step. Away from 0, 99 would pass 108, so the range stops it at 100. Without a gap there
    // is no direction to take.
    const Case cases[] = {
        {50, 100, kNudgePercent, 55}, {50, 100, -kNudgePercent, 45},
        {50, 53, kNudgePercent, 51},  {50, 51, kNudgePercent, 51},
        {50, 49, -kNudgePercent, 51}, {99, 0, -kNudgePercent, 100},
        {50, 50, -kNudgePercent, 50}, {50, 100, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << " by " << c.percent);
        tone[kCutoff] = static_cast<std::uint8_t>(c.from);
        target[kCutoff] = static_cast<std::uint8_t>(c.to);
        // Wherever this differs from the tone's 50, a nudge that ignored the set would show in the
        // level.
        target[kLevel] = static_cast<std::uint8_t>(c.to);
        const ToneRecord nudged = NudgeTone(tone, target, c.percent, kSet);
        EXPECT_EQ(nudged[kCutoff], c.wanted);
        EXPECT_EQ(nudged[kWave], tone[kWave]);
        EXPECT_EQ(nudged[kLevel], tone[kLevel]);
    }
    // Nudges in a row reach the target and stay there.
    tone[kCutoff] = 0;
    target[kCutoff] = 100;
    // Close to the target a tenth of the gap is less than one, so only the one-step minimum closes
    // the rest.
    for (int i = 0; i < 60; ++i) {
        tone = NudgeTone(tone, target, kNudgePercent, kSet);
    }
    EXPECT_EQ(tone[kCutoff], 100);
}
