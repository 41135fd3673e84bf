#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "core/sound/SoundEngine.h"

namespace varnock {

// Carries the instrument's sound from the threads that change it to the
// audio callback. The instrument's side publishes a copy of the memory after
// each change and posts the channel messages it takes; the audio side takes
// the newest copy and the waiting messages at the start of each block and
// renders. The audio side never waits and allocates nothing: the copies go
// through three fixed buffers and the messages through a fixed ring, whose
// overflow drops the newest messages rather than block.
class SoundFeed {
  public:
    explicit SoundFeed(double sampleRate);

    // Any thread but the audio one; they take turns among themselves.
    void Publish(const InstrumentMemory& memory, SynthMode mode);
    void Post(std::span<const std::uint8_t> message);

    // The audio thread.
    void Render(float* left, float* right, int frames);

    double SampleRate() const { return engine_.SampleRate(); }

  private:
    static constexpr int kRingSize = 1024;
    static constexpr std::uint8_t kFresh = 4;
    using Short = std::array<std::uint8_t, 3>;

    std::mutex writers_;
    std::array<SoundImage, 3> images_{};
    int back_ = 0;  // the writers'
    int front_ = 1; // the audio thread's
    std::atomic<std::uint8_t> middle_{2};
    std::array<Short, kRingSize> ring_{};
    std::atomic<std::size_t> head_{0}; // written by the writers
    std::atomic<std::size_t> tail_{0}; // written by the audio thread
    SoundEngine engine_;
};

} // namespace varnock
