#include "drivers/rtmidi/RtMidiCall.h"

#include <cerrno>

#include "core/midi/MidiSystem.h"
#include "drivers/rtmidi/SequencerText.h"

namespace varnock {

namespace {

// Set by the error callback on the thread that made the failing call.
thread_local int tLastError = MidiError::kNoError;
thread_local std::string tLastFailure;

int CodeOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::NO_DEVICES_FOUND:
        return MidiError::kNoDevice;
    case RtMidiError::INVALID_DEVICE:
        return MidiError::kBadDeviceId;
    case RtMidiError::MEMORY_ERROR:
        return MidiError::kNoMemory;
    case RtMidiError::INVALID_PARAMETER:
        return MidiError::kInvalidParam;
    case RtMidiError::INVALID_USE:
        return MidiError::kInvalidHandle;
    case RtMidiError::DRIVER_ERROR:
        return MidiError::kNoDriver;
    default:
        return MidiError::kError;
    }
}

// An invalid parameter is a port number no longer listed; a driver error
// is a sequencer call that failed.
void KeepFailure(RtMidiError::Type type, int error) {
    if (type == RtMidiError::DRIVER_ERROR || type == RtMidiError::INVALID_PARAMETER) {
        tLastFailure = SequencerFailure(type == RtMidiError::INVALID_PARAMETER, error);
    }
}

} // namespace

void RecordRtMidiError(RtMidiError::Type type, const std::string&, void*) {
    const int error = errno;
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) {
        tLastError = CodeOf(type);
        KeepFailure(type, error);
    }
}

int GuardedRtMidi(const std::function<void()>& call) {
    tLastError = MidiError::kNoError;
    tLastFailure.clear();
    errno = 0;
    try {
        call();
    } catch (const RtMidiError& e) {
        KeepFailure(e.getType(), errno);
        return CodeOf(e.getType());
    } catch (...) {
        return MidiError::kError;
    }
    return tLastError;
}

const std::string& LastRtMidiFailure() {
    return tLastFailure;
}

} // namespace varnock
