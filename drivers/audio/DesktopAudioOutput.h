#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "drivers/audio/AudioOutput.h"

class RtAudio;

namespace varnock {

// The instrument's sound through the desktop's sound server with RtAudio:
// its PulseAudio API first (PipeWire answers it too), then ALSA's default
// device. RtAudio rather than PipeWire's own library, because one Debian
// package gives both APIs, and a desktop with PulseAudio or bare ALSA plays
// as well as one with PipeWire.
class DesktopAudioOutput : public AudioOutput {
  public:
    static constexpr int kPreferredRate = 48000;
    using MakeFeed = std::function<SoundFeed&(double sampleRate)>;

    // Null, with reason set, when no API has an output device that opens.
    static std::unique_ptr<DesktopAudioOutput> Open(const MakeFeed& makeFeed, std::string& reason);

    ~DesktopAudioOutput() override;
    DesktopAudioOutput(const DesktopAudioOutput&) = delete;
    DesktopAudioOutput& operator=(const DesktopAudioOutput&) = delete;

    std::string Status() const override;
    bool Running() const override;

  private:
    DesktopAudioOutput() = default;
    static int Process(void* out, void* in, unsigned int frames, double time, unsigned int status,
                       void* self);

    std::unique_ptr<RtAudio> audio_;
    SoundFeed* feed_ = nullptr;
    std::string api_;
    unsigned int rate_ = 0;
};

} // namespace varnock
