/*
 * Implements the handle-based MIDI calls on top of ports that merely carry bytes. Refresh fills
 * the name lists, a device number indexes them, and opening a device yields a handle that later
 * calls look up in one of two maps. Received bytes pass from a port into its MidiInputDriver,
 * while sent bytes go straight to the port. The pacer then decides how long a long message counts
 * as playing, which ReleaseLong reports. Inputs and outputs draw handles from one counter, so a
 * number never names both.
 */
#include "core/midi/StreamMidiSystem.h"

#include "core/midi/MidiStreamParser.h"

namespace varnock {

namespace {

constexpr std::uint8_t kFirstRealtime = 0xF8;

int Name(const std::vector<std::string>& names, int device, std::string& name) {
    // Cleared before the range check, so a bad device number leaves an empty name and not the
    // caller's old text.
    name.clear();
    if (device < 0 || device >= static_cast<int>(names.size())) {
        return MidiError::kBadDeviceId;
    }
    name = names[device];
    return MidiError::kNoError;
}

} // namespace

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
    case MidiError::kStillPlaying:
        return "The message is still being sent.";
    case MidiError::kNotReady:
        return "The MIDI driver is still busy with earlier messages.";
    case MidiError::kNoDevice:
        return "No MIDI devices were found.";
    default:
        return "The MIDI driver failed.";
    }
}

StreamMidiSystem::StreamMidiSystem(Clock& clock) : clock_(clock), pacer_(clock) {}

StreamMidiSystem::~StreamMidiSystem() {
    // Inputs first: closing their ports stops the driver threads that feed them.
    openInputs_.clear();
    openOutputs_.clear();
}

// A device number is an index into these lists, so it may mean another port after a refresh. Open
// handles keep their ports, which the maps own.
void StreamMidiSystem::Refresh() {
    inputs_.clear();
    outputs_.clear();
    ListPorts(inputs_, outputs_);
}

int StreamMidiSystem::InputCount() {
    return static_cast<int>(inputs_.size());
}

int StreamMidiSystem::OutputCount() {
    return static_cast<int>(outputs_.size());
}

int StreamMidiSystem::InputName(int device, std::string& name) {
    return Name(inputs_, device, name);
}

int StreamMidiSystem::OutputName(int device, std::string& name) {
    return Name(outputs_, device, name);
}

int StreamMidiSystem::OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                                std::uintptr_t instance) {
    // Drops the reason left by an earlier failure, so a bad device number fails with an empty
    // OpenFailure.
    openFailure_.clear();
    if (device < 0 || device >= InputCount()) {
        return MidiError::kBadDeviceId;
    }
    // The number is drawn before the port opens because the driver takes it in its constructor. A
    // failed open just leaves a gap in the numbering.
    const MidiHandle h = nextHandle_++;
    // The driver lives on the heap, so the reference given to OpenInputPort stays valid when input
    // is moved into the map.
    Input input{std::make_unique<MidiInputDriver>(h, callback, instance, &clock_), nullptr};
    const int code = OpenInputPort(inputs_[device], *input.driver, input.port);
    if (code != MidiError::kNoError) {
        return code;
    }
    openInputs_[h] = std::move(input);
    handle = h;
    return MidiError::kNoError;
}

MidiInputDriver* StreamMidiSystem::FindInput(MidiHandle handle) {
    const auto it = openInputs_.find(handle);
    return it == openInputs_.end() ? nullptr : it->second.driver.get();
}

StreamMidiSystem::Port* StreamMidiSystem::FindOutput(MidiHandle handle) {
    const auto it = openOutputs_.find(handle);
    return it == openOutputs_.end() ? nullptr : it->second.get();
}

// Erasing the entry closes the port through its destructor. A second close of the same handle
// erases nothing and gives kInvalidHandle.
int StreamMidiSystem::CloseInput(MidiHandle handle) {
    return openInputs_.erase(handle) == 1 ? MidiError::kNoError : MidiError::kInvalidHandle;
}

int StreamMidiSystem::AddInputBuffer(MidiHandle handle, MidiHeader* header) {
    MidiInputDriver* driver = FindInput(handle);
    return driver ? driver->AddBuffer(header) : MidiError::kInvalidHandle;
}

int StreamMidiSystem::StartInput(MidiHandle handle) {
    MidiInputDriver* driver = FindInput(handle);
    if (!driver) {
        return MidiError::kInvalidHandle;
    }
    driver->Start();
    return MidiError::kNoError;
}

int StreamMidiSystem::StopInput(MidiHandle handle) {
    MidiInputDriver* driver = FindInput(handle);
    if (!driver) {
        return MidiError::kInvalidHandle;
    }
    driver->Stop();
    return MidiError::kNoError;
}

int StreamMidiSystem::ResetInput(MidiHandle handle) {
    MidiInputDriver* driver = FindInput(handle);
    if (!driver) {
        return MidiError::kInvalidHandle;
    }
    driver->Reset();
    return MidiError::kNoError;
}

// The callback and instance are ignored: the caller learns that a long message is done by asking
// ReleaseLong.
int StreamMidiSystem::OpenOutput(MidiHandle& handle, int device, MidiCallback, std::uintptr_t) {
    openFailure_.clear();
    if (device < 0 || device >= OutputCount()) {
        return MidiError::kBadDeviceId;
    }
    std::unique_ptr<Port> port;
    const int code = OpenOutputPort(outputs_[device], port);
    if (code != MidiError::kNoError) {
        return code;
    }
    const MidiHandle h = nextHandle_++;
    openOutputs_[h] = std::move(port);
    handle = h;
    return MidiError::kNoError;
}

int StreamMidiSystem::CloseOutput(MidiHandle handle) {
    return openOutputs_.erase(handle) == 1 ? MidiError::kNoError : MidiError::kInvalidHandle;
}

int StreamMidiSystem::ResetOutput(MidiHandle handle) {
    if (!FindOutput(handle)) {
        return MidiError::kInvalidHandle;
    }
    // With the marks gone, a ReleaseLong after a reset succeeds at once. Nothing is sent to the
    // port.
    pacer_.Forget();
    return MidiError::kNoError;
}

int StreamMidiSystem::SendLong(MidiHandle handle, MidiHeader* header) {
    Port* port = FindOutput(handle);
    if (!port) {
        return MidiError::kInvalidHandle;
    }
    if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
        return MidiError::kInvalidParam;
    }
    const int code = port->Send(header->data, header->bufferLength);
    // Only an accepted message takes up wire time; a refused one is not entered with the pacer.
    if (code == MidiError::kNoError) {
        pacer_.Sent(header, header->bufferLength);
    }
    return code;
}

int StreamMidiSystem::ReleaseLong(MidiHandle handle, MidiHeader* header) {
    if (!FindOutput(handle)) {
        return MidiError::kInvalidHandle;
    }
    return pacer_.Release(header);
}

// The status is the low byte, followed by the two data bytes: 0x643C90 with a length of 3 goes out
// as 90 3C 64.
int StreamMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    Port* port = FindOutput(handle);
    if (!port) {
        return MidiError::kInvalidHandle;
    }
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    // Statuses from F8 up are single-byte messages and bypass the length lookup. A length of 0
    // from the lookup marks a status that cannot be sent this way.
    const int length = status >= kFirstRealtime ? 1 : ShortMessageLength(status);
    if (length == 0) {
        return MidiError::kInvalidParam;
    }
    // The masks keep data bytes below 0x80, where a receiver cannot take them for a status. Unused
    // ones are cut off by length.
    const std::uint8_t bytes[3] = {status, static_cast<std::uint8_t>((message >> 8) & 0x7F),
                                   static_cast<std::uint8_t>((message >> 16) & 0x7F)};
    return port->Send(bytes, static_cast<std::size_t>(length));
}

std::string StreamMidiSystem::ErrorText(int code) {
    return MidiErrorText(code);
}

} // namespace varnock
