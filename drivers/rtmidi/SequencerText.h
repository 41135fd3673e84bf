#pragma once

#include <string>

namespace varnock {

// How the ALSA sequencer's answers read to the user, through RtMidi.

// A port as aconnect -l numbers and names it: RtMidi's "Midi Through:Midi
// Through Port-0 14:0" reads "14:0 Midi Through Port-0". A kernel client's
// port goes by its own name ("16:0 VirMIDI 0-0" of "Virtual Raw MIDI
// 0-0"): a driver names its card's ports in full. A program's client stays
// in front ("128:0 FLUID Synth:Synth input port") where the port's name does
// not begin with it; a name without the numbers at its end is left as it is.
std::string SequencerPortName(const std::string& rtMidiName, bool kernelClient);

// The client number at the end of RtMidi's name; -1 when there is none.
int SequencerClient(const std::string& rtMidiName);

// Why opening a port failed: gone since the list was made, or the words of
// error, the errno the sequencer call behind RtMidi's failure left (EAGAIN,
// a card's raw device held by another program, reads as busy); empty when
// it left none.
std::string SequencerFailure(bool portGone, int error);

} // namespace varnock
