/*
 * Limits both channels with one shared gain, so the balance between left and right holds while a
 * peak is pulled down.
 */
#include "core/sound/OutputLimiter.h"

#include <algorithm>
#include <cmath>

#include "core/sound/SoundCurves.h"

namespace varnock {

OutputLimiter::OutputLimiter(double sampleRate)
    : release_(static_cast<float>(
          1.0 - std::exp(-1.0 / (sampleRate * kSoundCurves.limiterReleaseSeconds)))),
      threshold_(static_cast<float>(kSoundCurves.limiterThreshold)) {}

void OutputLimiter::Process(float* left, float* right, int n) {
    for (int i = 0; i < n; ++i) {
        float l = left[i];
        float r = right[i];
        // An infinite peak would otherwise set the gain to zero.
        if (!std::isfinite(l) || !std::isfinite(r)) {
            l = 0.0f;
            r = 0.0f;
        }
        const float peak = std::max(std::abs(l), std::abs(r));
        // Recovers a fixed share of the distance to 1 before the peak test, so the test has the
        // last word on this sample.
        gain_ += (1.0f - gain_) * release_;
        if (peak * gain_ > threshold_) {
            gain_ = threshold_ / peak;
        }
        left[i] = std::clamp(l * gain_, -1.0f, 1.0f);
        right[i] = std::clamp(r * gain_, -1.0f, 1.0f);
    }
}

} // namespace varnock
