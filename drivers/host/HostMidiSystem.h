#pragma once

#include <string>

#include "core/instrument/CombinedMidiSystem.h"
#include "core/midi/Clock.h"
#include "drivers/jack/JackMidiSystem.h"
#include "drivers/rtmidi/RtMidiSystem.h"

namespace varnock {

namespace detail {
// Built before the combination that refers to them, gone after it.
struct HostDrivers {
    HostDrivers(Clock& clock, const std::string& clientName)
        : alsa(clock, clientName), jack(clock, clientName) {}
    RtMidiSystem alsa;
    JackMidiSystem jack;
};
} // namespace detail

// The MIDI devices of this machine: the ALSA sequencer's ports, then those
// of a running JACK server.
class HostMidiSystem : private detail::HostDrivers, public CombinedMidiSystem {
  public:
    explicit HostMidiSystem(Clock& clock, const std::string& clientName = "Varnock");

    void SetPacing(bool on);
};

} // namespace varnock
