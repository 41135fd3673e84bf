#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace varnock {

// The reverb modes: rooms, halls and a plate as a comb and all-pass network,
// three echoes as feedback delays, and off. Its lines are allocated for the
// longest setting when it is made; processing allocates nothing.
class Reverb {
  public:
    explicit Reverb(double sampleRate);

    // Stored mode 0-8 (8 and beyond off), time 0-7, level 0-7.
    void Set(int mode, int time, int level);
    // Adds the wet sound of in (mono) to left and right.
    void Process(const float* in, float* left, float* right, int n);

  private:
    struct Line {
        std::vector<float> buffer;
        std::size_t length = 1;
        std::size_t at = 0;
        float feedback = 0.0f;
        float damped = 0.0f;

        float Read() const { return buffer[at]; }
        void Write(float v) {
            buffer[at] = v;
            at = at + 1 < length ? at + 1 : 0;
        }
    };
    static constexpr int kCombs = 4;
    static constexpr int kAllPasses = 2;

    void ProcessRoom(const float* in, float* left, float* right, int n);
    void ProcessEcho(const float* in, float* left, float* right, int n);
    void Clear();

    double sampleRate_;
    int mode_ = -1;
    float wet_ = 0.0f;
    float wetTarget_ = 0.0f;
    float wetStep_ = 0.0f;
    float damping_ = 0.3f;
    bool silent_ = true;
    std::array<std::array<Line, kCombs>, 2> combs_;
    std::array<std::array<Line, kAllPasses>, 2> allPasses_;
    std::array<Line, 2> echoes_;
};

} // namespace varnock
