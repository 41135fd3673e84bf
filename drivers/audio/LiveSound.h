#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/sound/AudioChoice.h"
#include "core/sound/SoundFeed.h"
#include "drivers/audio/AudioOutput.h"

namespace varnock {

class VirtualD10Device;

// The built-in instrument, heard: every message the device takes and every
// change to its memory reaches the sound engine, which plays through the
// chosen output. Without a device to play on it stays silent and says why;
// opening never waits for one and never fails the program.
class LiveSound {
  public:
    static constexpr const char* kApproximateText = "approximate sound (PCM partials by stand-ins)";

    LiveSound(VirtualD10Device& device, const AudioOptions& options);
    ~LiveSound();
    LiveSound(const LiveSound&) = delete;
    LiveSound& operator=(const LiveSound&) = delete;

    bool Playing() const { return output_ && output_->Running(); }
    // What the sound does: the output and its rate, or why it is silent.
    std::string Status() const;
    // After a change made beside the MIDI (the front panel's mode, a state
    // file), so the sound follows it.
    void Refresh();
    // When JACK was chosen and its server has gone, looks for a server
    // again; true when the sound plays now.
    bool Refind();

  private:
    void Open();
    void Close();
    SoundFeed& MakeFeed(double sampleRate);

    VirtualD10Device& device_;
    const AudioOptions options_;
    std::optional<SoundFeed> feed_;
    std::unique_ptr<AudioOutput> output_;
    std::string silentReason_;
    int onTaken_ = 0;
};

} // namespace varnock
