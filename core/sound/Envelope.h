#pragma once

#include <array>

namespace varnock {

// Three timed stages from a start level, a sustain at the third stage's
// level, and a timed release. The stages are handed in afresh at every
// step, so a time or level moved while a note sounds is followed at once.
struct EnvelopeStages {
    std::array<double, 3> levels{};
    std::array<double, 3> seconds{};
    double releaseLevel = 0.0;
    double releaseSeconds = 0.0;
    // Off: the release starts as soon as the third stage ends.
    bool sustains = true;
};

class Envelope {
  public:
    void Start(double level);
    void Release();
    // Moves on by dt seconds; returns the new level.
    double Advance(const EnvelopeStages& stages, double dt);

    double Level() const { return level_; }
    bool Released() const { return stage_ >= kReleaseStage; }
    bool Finished() const { return stage_ > kReleaseStage; }

  private:
    static constexpr int kSustainStage = 3;
    static constexpr int kReleaseStage = 4;

    int stage_ = kReleaseStage + 1;
    double from_ = 0.0;
    double progress_ = 0.0;
    double level_ = 0.0;
};

} // namespace varnock
