/*
 * Turns a partial's stored envelope bytes into a polygon and vertical markers for drawing. Times
 * are added up into x positions, except that the release starts at the fixed kEnvReleaseX. TVA and
 * TVF share LevelShape, while the pitch envelope swings around a centre line and builds its own
 * outline.
 */
#include "core/tone/EnvelopeShape.h"

namespace varnock {

namespace {

// Filled by position in the calls below, so the order of the fields must match them.
struct LevelEnvelope {
    int time1;
    int time2;
    int time3;
    int time4;
    int level1;
    int level2;
    int sustain;
};

// Times 20, 30 and 40 put the corners at x 20, 50 and 90; the sustain holds to 325, and a time4 of
// 60 reaches 0 at 385.
EnvelopeShape LevelShape(const LevelEnvelope& e) {
    const int t12 = e.time1 + e.time2;
    const int t123 = t12 + e.time3;
    return {{{0, 0},
             {e.time1, e.level1},
             {t12, e.level2},
             {t123, e.sustain},
             {kEnvReleaseX, e.sustain},
             {kEnvReleaseX + e.time4, 0}},
            {{e.time1, 0, e.level1}, {t12, 0, e.level2}, {t123, 0, e.sustain}}};
}

} // namespace

EnvelopeShape PitchEnvelopeShape(ConstPartialRecord p) {
    const int t1 = p[kPartialPEnvTime1];
    const int t12 = t1 + p[kPartialPEnvTime1 + 1];
    const int t123 = t12 + p[kPartialPEnvTime1 + 2];
    const int t4 = p[kPartialPEnvTime1 + 3];
    const int l0 = p[kPartialPEnvLevel0];
    const int l1 = p[kPartialPEnvLevel0 + 1];
    const int l2 = p[kPartialPEnvLevel0 + 2];
    const int end = p[kPartialPEnvEndLevel];
    // The outline starts and ends at the centre so that its closing edge runs along that line. The
    // third marker stands at the end of the release, since the level at t123 is the centre and a
    // line there would have no height.
    return {
        {{0, kPitchCentre},
         {0, l0},
         {t1, l1},
         {t12, l2},
         {t123, kPitchCentre},
         {kEnvReleaseX, kPitchCentre},
         {kEnvReleaseX + t4, end},
         {kEnvWidth, end},
         {kEnvWidth, kPitchCentre}},
        {{t1, kPitchCentre, l1}, {t12, kPitchCentre, l2}, {kEnvReleaseX + t4, kPitchCentre, end}}};
}

EnvelopeShape TvaEnvelopeShape(ConstPartialRecord p) {
    return LevelShape({p[kPartialTvaEnvTime1], p[kPartialTvaEnvTime1 + 1],
                       p[kPartialTvaEnvTime1 + 2], p[kPartialTvaEnvTime4], p[kPartialTvaEnvLevel1],
                       p[kPartialTvaEnvLevel2], p[kPartialTvaEnvSustainLevel]});
}

EnvelopeShape TvfEnvelopeShape(ConstPartialRecord p) {
    return LevelShape({p[kPartialTvfEnvTime1], p[kPartialTvfEnvTime1 + 1],
                       p[kPartialTvfEnvTime1 + 2], p[kPartialTvfEnvTime4], p[kPartialTvfEnvLevel1],
                       p[kPartialTvfEnvLevel2], p[kPartialTvfEnvSustainLevel]});
}

} // namespace varnock
