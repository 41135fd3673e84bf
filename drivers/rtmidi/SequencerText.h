#pragma once

#include <string>

namespace varnock {

// How the ALSA sequencer's answers read to the user, through RtMidi.

// A port as aconnect -l numbers it and aplaymidi -l names it: RtMidi's
// "Midi Through:Midi Through Port-0 14:0" reads "14:0 Midi Through Port-0".
// The client's name stays in front ("128:0 FLUID Synth:Synth input port")
// where the port's own name does not begin with it; a name without the
// numbers at its end is left as it is.
std::string SequencerPortName(const std::string& rtMidiName);

// Why opening a port failed: gone since the list was made, or the words of
// error, the errno the sequencer call behind RtMidi's failure left; empty
// when it left none.
std::string SequencerFailure(bool portGone, int error);

} // namespace varnock
