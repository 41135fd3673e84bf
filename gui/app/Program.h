#pragma once

namespace varnock {

class Clock;
class MidiSystem;

// The whole run after the single-instance check: help path, settings,
// the built-in instrument ahead of the real devices, the application. The
// built-in instrument's memory is saved soon after each change, and on
// SIGTERM, SIGHUP or SIGINT, which end the run as Exit does.
// VARNOCK_WIRE_TIMING=0 turns the cable pacing of sends off (measurements);
// VARNOCK_VIRTUAL_MODE=performance starts the built-in instrument in
// Performance mode instead of Multi-Timbral; VARNOCK_STARTUP_PROBE=1 ends
// the run once the main window has painted, printing when that was.
int RunProgram(MidiSystem& hardware, Clock& clock);
bool WireTimingWanted();

} // namespace varnock
