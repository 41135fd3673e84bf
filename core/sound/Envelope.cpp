/*
 * Moves a level through three timed ramps, a sustain and a release. stage_ is 0-2 in the ramps, 3
 * in the sustain, 4 in the release and 5 when finished. Within a ramp, progress_ runs from 0 to 1
 * and the level is interpolated from from_.
 */
#include "core/sound/Envelope.h"

#include <algorithm>

namespace varnock {

namespace {

// Keeps a stage of zero seconds from dividing by zero.
constexpr double kShortestStage = 1e-4;

} // namespace

void Envelope::Start(double level) {
    stage_ = 0;
    from_ = level;
    progress_ = 0.0;
    level_ = level;
}

void Envelope::Release() {
    // A second release would restart the ramp, and a finished envelope has nothing to release.
    if (stage_ >= kReleaseStage) {
        return;
    }
    stage_ = kReleaseStage;
    from_ = level_;
    progress_ = 0.0;
}

double Envelope::Advance(const EnvelopeStages& stages, double dt) {
    if (stage_ < kSustainStage) {
        const double target = stages.levels[stage_];
        progress_ += dt / std::max(stages.seconds[stage_], kShortestStage);
        if (progress_ >= 1.0) {
            level_ = target;
            from_ = target;
            progress_ = 0.0;
            // One call ends at most one stage, and time left over is dropped.
            ++stage_;
        } else {
            level_ = from_ + (target - from_) * progress_;
        }
        return level_;
    }
    if (stage_ == kSustainStage) {
        level_ = stages.levels[kSustainStage - 1];
        if (!stages.sustains) {
            Release();
        }
        return level_;
    }
    if (stage_ == kReleaseStage) {
        progress_ += dt / std::max(stages.releaseSeconds, kShortestStage);
        if (progress_ >= 1.0) {
            level_ = stages.releaseLevel;
            ++stage_;
        } else {
            level_ = from_ + (stages.releaseLevel - from_) * progress_;
        }
    }
    return level_;
}

} // namespace varnock
