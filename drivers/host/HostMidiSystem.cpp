/*
 * Builds the ALSA and JACK drivers with one clock and client name, combines them and paces both
 * alike.
 */
#include "drivers/host/HostMidiSystem.h"

namespace varnock {

HostMidiSystem::HostMidiSystem(Clock& clock, const std::string& clientName)
    : HostDrivers(clock, clientName), CombinedMidiSystem(alsa, jack) {}

void HostMidiSystem::SetPacing(bool on) {
    alsa.SetPacing(on);
    jack.SetPacing(on);
}

} // namespace varnock
