#pragma once

#include "core/synth/ToneRecord.h"
#include "core/tone/ToneLocks.h"

namespace varnock {

// Fader positions of a morph: A at 0, B at kMorphEnd; switched bytes take
// B's value from kMorphMiddle on.
constexpr int kMorphEnd = 1000;
constexpr int kMorphMiddle = kMorphEnd / 2;

// How one tone byte goes from A to B.
enum class MorphRule : int {
    Interpolate, // rounded and clamped to the parameter's stored range
    SameSide,    // a bias point: interpolated while A and B point the same way, else switched
    Switch,      // enumerations, waveform and PCM bytes, carried bytes, the common block
};

MorphRule MorphRuleOf(int offset);
// The highest stored value of a byte that is not switched; 0 for one that is.
int MorphMaximumOf(int offset);
// Bias points point one way below this stored value and the other way from it.
constexpr int kBiasPointSide = 64;

// The blend of a and b at position (clamped to 0..kMorphEnd): each unlocked
// byte by its rule, locked ones stay a's. The name is a switched byte like
// the others, so it stays a's before the middle. Position 0 gives a and
// kMorphEnd gives b (locked bytes aside), byte for byte, even where a byte
// lies outside its range.
ToneRecord MorphTone(const ToneRecord& a, const ToneRecord& b, int position,
                     const ToneLocks& locks);

} // namespace varnock
