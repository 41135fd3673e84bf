/*
 * Maps the calls of a MIDI system onto one VirtualD10Device. SendLong and SendShort copy the
 * caller's bytes into a vector and post it, and answers return on the device's thread through
 * Answer to the open input driver, or are discarded when no input is open. inputMutex_ keeps that
 * delivery apart from opening and closing the input. The pacer carries no data: it is told of each
 * long message sent and gives the result when the caller wants its header back.
 */
#include "core/instrument/VirtualMidiSystem.h"

namespace varnock {

namespace {

// Bytes of a channel or system message by its status byte.
std::size_t ShortLength(std::uint8_t status) {
    // Channel messages are told apart by the high nibble alone, so 0xC0 to 0xDF take one data
    // byte. System messages need the whole status byte: 0xF2 has two data bytes, 0xF1 and 0xF3
    // one, the others none.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        return status == 0xF1 || status == 0xF3 ? 2 : status == 0xF2 ? 3 : 1;
    default:
        return 3;
    }
}

} // namespace

VirtualMidiSystem::VirtualMidiSystem(const VirtualMidiOptions& options, Clock& clock)
    : pacer_(clock) {
    pacer_.SetEnabled(options.timing.enabled);
    // The sink captures this and runs on the device's thread, so the device must be gone before
    // the members Answer uses.
    device_ = std::make_unique<VirtualD10Device>(
        options.instrument, options.timing,
        [this](std::span<const std::uint8_t> message) { Answer(message); });
    if (!options.statePath.empty()) {
        state_ = std::make_unique<StateKeeper>(*device_, options.statePath, clock);
    }
}

VirtualMidiSystem::~VirtualMidiSystem() {
    // Everything sent must have reached the instrument's memory before the Flush below, or the
    // last changes would be missing from the state file.
    device_->WaitIdle();
    if (state_) {
        state_->Flush();
        // The keeper was built on a reference to the device, so it goes first.
        state_.reset();
    }
    device_.reset(); // no answer may arrive while the input goes away
}

void VirtualMidiSystem::Answer(std::span<const std::uint8_t> message) {
    std::lock_guard lock(inputMutex_);
    if (input_) {
        input_->Receive(message.data(), message.size());
    }
}

MidiInputDriver* VirtualMidiSystem::Input(MidiHandle handle) {
    // Null for a foreign handle and also for the right one while the input is closed, because
    // input_ is empty then. Callers need just this one test.
    return handle == kInputHandle ? input_.get() : nullptr;
}

int VirtualMidiSystem::InputName(int device, std::string& name) {
    // Cleared first, so a bad device number leaves an empty name and not the caller's old text.
    name.clear();
    if (device != 0) {
        return MidiError::kBadDeviceId;
    }
    name = kVirtualD10Name;
    return MidiError::kNoError;
}

int VirtualMidiSystem::OutputName(int device, std::string& name) {
    return InputName(device, name);
}

int VirtualMidiSystem::OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                                 std::uintptr_t instance) {
    if (device != 0) {
        return MidiError::kBadDeviceId;
    }
    std::lock_guard lock(inputMutex_);
    if (input_) {
        return MidiError::kAllocated;
    }
    input_ = std::make_unique<MidiInputDriver>(kInputHandle, callback, instance);
    handle = kInputHandle;
    return MidiError::kNoError;
}

int VirtualMidiSystem::CloseInput(MidiHandle handle) {
    // Waits for an answer being delivered on the instrument's thread; without the lock the driver
    // could be destroyed in the middle of its Receive.
    std::lock_guard lock(inputMutex_);
    if (!Input(handle)) {
        return MidiError::kInvalidHandle;
    }
    input_.reset();
    return MidiError::kNoError;
}

int VirtualMidiSystem::AddInputBuffer(MidiHandle handle, MidiHeader* header) {
    MidiInputDriver* input = Input(handle);
    return input ? input->AddBuffer(header) : MidiError::kInvalidHandle;
}

int VirtualMidiSystem::StartInput(MidiHandle handle) {
    MidiInputDriver* input = Input(handle);
    if (!input) {
        return MidiError::kInvalidHandle;
    }
    input->Start();
    return MidiError::kNoError;
}

int VirtualMidiSystem::StopInput(MidiHandle handle) {
    MidiInputDriver* input = Input(handle);
    if (!input) {
        return MidiError::kInvalidHandle;
    }
    input->Stop();
    return MidiError::kNoError;
}

int VirtualMidiSystem::ResetInput(MidiHandle handle) {
    MidiInputDriver* input = Input(handle);
    if (!input) {
        return MidiError::kInvalidHandle;
    }
    input->Reset();
    return MidiError::kNoError;
}

// The callback and its instance are ignored: no notice of a finished long message comes from here,
// and the caller learns of it by trying ReleaseLong.
int VirtualMidiSystem::OpenOutput(MidiHandle& handle, int device, MidiCallback, std::uintptr_t) {
    if (device != 0) {
        return MidiError::kBadDeviceId;
    }
    if (outputOpen_) {
        return MidiError::kAllocated;
    }
    outputOpen_ = true;
    handle = kOutputHandle;
    return MidiError::kNoError;
}

int VirtualMidiSystem::CloseOutput(MidiHandle handle) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    outputOpen_ = false;
    pacer_.Forget();
    if (state_) {
        state_->Flush();
    }
    return MidiError::kNoError;
}

int VirtualMidiSystem::ResetOutput(MidiHandle handle) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    pacer_.Forget();
    return MidiError::kNoError;
}

int VirtualMidiSystem::SendLong(MidiHandle handle, MidiHeader* header) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    if (header == nullptr || header->data == nullptr) {
        return MidiError::kInvalidParam;
    }
    // The vector is a copy of all bufferLength bytes, so the device never reads the caller's
    // buffer later. Post reports nothing back: a message dropped at a full queue also ends in
    // kNoError.
    device_->Post({header->data, header->data + header->bufferLength});
    pacer_.Sent(header, header->bufferLength);
    return MidiError::kNoError;
}

int VirtualMidiSystem::ReleaseLong(MidiHandle handle, MidiHeader* header) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    return pacer_.Release(header);
}

int VirtualMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    // The status is in the lowest byte: 0x007F3C90 becomes 90 3C 7F, while 0x000005C0 is cut to C0
    // 05 by ShortLength.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(message),
                                   static_cast<std::uint8_t>(message >> 8),
                                   static_cast<std::uint8_t>(message >> 16)};
    device_->Post({bytes, bytes + ShortLength(bytes[0])});
    return MidiError::kNoError;
}

std::string VirtualMidiSystem::ErrorText(int code) {
    switch (code) {
    case MidiError::kNoError:
        return "No error.";
    case MidiError::kBadDeviceId:
        return "The Virtual D-10 is device 0.";
    case MidiError::kAllocated:
        return "The Virtual D-10 is already open.";
    case MidiError::kInvalidHandle:
        return "The Virtual D-10 is not open.";
    case MidiError::kInvalidParam:
        return "No message to send.";
    case MidiError::kStillPlaying:
        return "The message is still going out.";
    default:
        return "Virtual D-10 error " + std::to_string(code) + ".";
    }
}

} // namespace varnock
