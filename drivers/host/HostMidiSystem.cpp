/*
 * Passes the pacing switch on to both systems, ALSA and JACK.
 */
#include "drivers/host/HostMidiSystem.h"

namespace varnock {

void HostDrivers::SetPacing(bool on) {
    alsa_.SetPacing(on);
    jack_.SetPacing(on);
}

} // namespace varnock
