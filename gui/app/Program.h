#pragma once

#include <vector>

namespace varnock {

class Clock;
class MidiSettings;
class MidiSystem;
class SingleInstance;

// The whole run after the single-instance check: help path, settings,
// the built-in instrument ahead of the real devices of hardware's systems, the application. The
// built-in instrument's memory is saved soon after each change, and on
// SIGTERM, SIGHUP or SIGINT, which end the run as Exit does.
// VARNOCK_WIRE_TIMING=0 turns the cable pacing of sends off (measurements),
// =1 turns it on for the built-in instrument too;
// VARNOCK_VIRTUAL_MODE=performance starts the built-in instrument in
// Performance mode instead of Multi-Timbral; VARNOCK_STARTUP_PROBE=1 ends
// the run once the main window has painted, printing when that was. A file
// a later start hands to instance opens as the file argument does.
int RunProgram(const std::vector<MidiSystem*>& hardware, Clock& clock, SingleInstance& instance);
// The real devices' cables: paced unless VARNOCK_WIRE_TIMING=0.
bool WireTimingWanted();
// The built-in instrument has no cable and answers at once, unless
// VARNOCK_WIRE_TIMING=1 or the settings ask for a real one's timing.
bool BuiltInWireTimingWanted(const MidiSettings& settings);

} // namespace varnock
