#pragma once

#include <vector>

#include "core/synth/ToneRecord.h"

namespace varnock {

// The picture of one envelope in the graphs' logical units: x from 0 to 425
// (each time is up to 100 wide, the key is released at 325), y from 0 at the
// bottom to 100 at the top. Drawn straight from the stored bytes.
constexpr int kEnvWidth = 425;
constexpr int kEnvHeight = 100;
constexpr int kEnvReleaseX = 325;
constexpr int kPitchCentre = 50; // the stored level of no pitch change

struct EnvPoint {
    int x;
    int y;
    bool operator==(const EnvPoint&) const = default;
};

// A vertical line at x from y0 to y1.
struct EnvMarker {
    int x;
    int y0;
    int y1;
    bool operator==(const EnvMarker&) const = default;
};

struct EnvelopeShape {
    std::vector<EnvPoint> polygon; // closed back to its first point
    std::vector<EnvMarker> markers;
};

// Filled between the envelope and the centre line.
EnvelopeShape PitchEnvelopeShape(ConstPartialRecord partial);
// Filled under the envelope.
EnvelopeShape TvaEnvelopeShape(ConstPartialRecord partial);
EnvelopeShape TvfEnvelopeShape(ConstPartialRecord partial);

} // namespace varnock
