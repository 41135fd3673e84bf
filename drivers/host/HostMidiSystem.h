#pragma once

#include <string>
#include <vector>

#include "drivers/host/CombinedMidiSystem.h"
#include "drivers/jack/JackMidiSystem.h"
#include "drivers/rtmidi/RtMidiSystem.h"

namespace varnock {

// The MIDI systems of this machine: the ALSA sequencer's ports, then those
// of a running JACK server.
class HostDrivers {
  public:
    explicit HostDrivers(const std::string& clientName = "Varnock")
        : alsa_(clientName), jack_(clientName) {}

    void SetPacing(bool on);
    std::vector<MidiSystem*> Systems() { return {&alsa_, &jack_}; }

  private:
    RtMidiSystem alsa_;
    JackMidiSystem jack_;
};

// The same as one MidiSystem, for a program that uses no other.
class HostMidiSystem : private HostDrivers, public CombinedMidiSystem {
  public:
    explicit HostMidiSystem(const std::string& clientName = "Varnock")
        : HostDrivers(clientName), CombinedMidiSystem(Systems()) {}

    using HostDrivers::SetPacing;
};

} // namespace varnock
