#pragma once

namespace varnock {

// The last stage of the mix: a peak limiter that pulls the gain down at once
// and lets it back slowly, then a clip at full scale, so nothing a tone can
// ask for leaves the engine beyond ±1.0. A sample that is not a number
// leaves as silence.
class OutputLimiter {
  public:
    explicit OutputLimiter(double sampleRate);
    void Process(float* left, float* right, int n);

  private:
    float gain_ = 1.0f;
    float release_;
    float threshold_;
};

} // namespace varnock
