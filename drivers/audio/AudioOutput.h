#pragma once

#include <string>

namespace varnock {

class SoundFeed;

// A running audio output that plays a SoundFeed. Its callback takes the
// feed's blocks as they are asked for; when its device goes away it plays
// nothing more and says so.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // What the output does now, for a status line.
    virtual std::string Status() const = 0;
    // False once the device has gone away.
    virtual bool Running() const = 0;
};

} // namespace varnock
