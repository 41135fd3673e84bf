#pragma once

#include <RtMidi.h>

#include <functional>
#include <string>

namespace varnock {

// One call into RtMidi, as a MidiError code. RtMidi fails by throwing or,
// on a client given RecordRtMidiError as its error callback, by calling
// that; either way the reason stays for LastRtMidiFailure in the system's
// words. RtMidi words its failures for programmers and drops the errno of
// the sequencer call that failed, which is still set when it reports.
int GuardedRtMidi(const std::function<void()>& call);
void RecordRtMidiError(RtMidiError::Type type, const std::string& text, void* unused);
// Why the last GuardedRtMidi on this thread failed; empty when it gave no reason.
const std::string& LastRtMidiFailure();

} // namespace varnock
