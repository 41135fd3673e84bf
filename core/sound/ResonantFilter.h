#pragma once

#include <cmath>
#include <numbers>

namespace varnock {

// A resonant two-pole low-pass in trapezoidal state-variable form: stable
// for any cutoff below the Nyquist frequency and any Q, and smooth when its
// coefficients move between control steps.
class ResonantFilter {
  public:
    void Reset() {
        ic1_ = 0.0f;
        ic2_ = 0.0f;
    }

    void Set(double cutoffHz, double q, double sampleRate) {
        const double g = std::tan(std::numbers::pi * cutoffHz / sampleRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        a1_ = static_cast<float>(a1);
        a2_ = static_cast<float>(g * a1);
        a3_ = static_cast<float>(g * g * a1);
    }

    float Process(float x) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        return v2;
    }

    // Keeps the states out of the denormal range once a voice falls silent.
    void Flush() {
        if (std::abs(ic1_) < 1e-20f) {
            ic1_ = 0.0f;
        }
        if (std::abs(ic2_) < 1e-20f) {
            ic2_ = 0.0f;
        }
    }

  private:
    float ic1_ = 0.0f;
    float ic2_ = 0.0f;
    float a1_ = 1.0f;
    float a2_ = 0.0f;
    float a3_ = 0.0f;
};

} // namespace varnock
