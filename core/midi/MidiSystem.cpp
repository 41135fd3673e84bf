/*
 * Turns device numbers and result codes into text for the user. InputName and OutputName fetch the
 * current list and leave the range check to Name.
 */
#include "core/midi/MidiSystem.h"

namespace varnock {

MidiError::Code MidiSystem::Name(const std::vector<std::string>& names, int device,
                                 std::string& name) {
    name.clear();
    // Tested before indexing: with three names 0 to 2 pass, and with an empty list even device 0
    // is refused.
    if (device < 0 || device >= static_cast<int>(names.size())) {
        return MidiError::kBadDeviceId;
    }
    name = names[device];
    return MidiError::kNoError;
}

std::string MidiErrorText(int code) {
    switch (code) {
    case MidiError::kNoError:
        return "No error.";
    case MidiError::kBadDeviceId:
        return "The MIDI device is not there (any more).";
    case MidiError::kAllocated:
        return "The MIDI device is in use.";
    case MidiError::kInvalidHandle:
        return "The MIDI device is not open.";
    case MidiError::kNoDriver:
        return "The MIDI driver is not available.";
    case MidiError::kNoMemory:
        return "Not enough memory for the MIDI driver.";
    case MidiError::kInvalidParam:
        return "The MIDI driver refused the message.";
    case MidiError::kNotReady:
        return "The MIDI driver is still busy with earlier messages.";
    case MidiError::kNoDevice:
        return "No MIDI devices were found.";
    // kError, kNotEnabled, kNotSupported and numbers outside the enum end here, so a caller gets a
    // sentence for any int.
    default:
        return "The MIDI driver failed.";
    }
}

} // namespace varnock
