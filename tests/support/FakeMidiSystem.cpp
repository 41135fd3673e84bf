/*
 * Acts as a MIDI system in memory. Calls on an open device check the handle and the open state
 * first, and opening and long sends can take a scripted error from a queue. Input, whether
 * immediate or scheduled for a tick, goes through the MidiInputDriver that exists from OpenInput
 * to CloseInput. Output is recorded, and playing_ holds the long messages that ReleaseLong must
 * still report as busy.
 */
#include "tests/support/FakeMidiSystem.h"

namespace varnock::testsupport {

FakeMidiSystem::FakeMidiSystem(FakeClock& clock) {
    // The listener keeps this pointer and the clock has no way to remove it, so the clock must not
    // tick after this object is gone.
    clock.OnTick([this](std::uint32_t now) { DeliverDue(now); });
}

// Callers take any nonzero code as a failure. A kNoError in the queue lets one call through, so a
// later call can be the one to fail.
int FakeMidiSystem::Next(std::deque<int>& errors) {
    if (errors.empty()) {
        return MidiError::kNoError;
    }
    const int code = errors.front();
    errors.pop_front();
    return code;
}

void FakeMidiSystem::Deliver(const Bytes& bytes) {
    // Bytes that arrive while the input is closed are dropped.
    if (input_) {
        input_->Receive(bytes.data(), bytes.size());
    }
}

void FakeMidiSystem::DeliverAt(std::uint32_t tick, Bytes bytes) {
    // Messages for the same tick keep the order in which they were added. Even one whose tick has
    // passed waits for the next tick of the clock.
    scheduled_.emplace(tick, std::move(bytes));
}

void FakeMidiSystem::DeliverDue(std::uint32_t now) {
    while (!scheduled_.empty() && TickReached(now, scheduled_.begin()->first)) {
        // Taken out of the map before delivery, because the receiver may schedule more input while
        // it runs. The loop then looks at the first entry afresh, so new input that is already due
        // goes out in the same tick.
        const Bytes bytes = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        Deliver(bytes);
    }
}

void FakeMidiSystem::ClearSent() {
    longSent_.clear();
    shortSent_.clear();
}

int FakeMidiSystem::InputCount() {
    return static_cast<int>(inputNames.size());
}

int FakeMidiSystem::OutputCount() {
    return static_cast<int>(outputNames.size());
}

int FakeMidiSystem::InputName(int device, std::string& name) {
    name.clear();
    if (device < 0 || device >= InputCount()) {
        return MidiError::kBadDeviceId;
    }
    name = inputNames[device];
    return MidiError::kNoError;
}

int FakeMidiSystem::OutputName(int device, std::string& name) {
    name.clear();
    if (device < 0 || device >= OutputCount()) {
        return MidiError::kBadDeviceId;
    }
    name = outputNames[device];
    return MidiError::kNoError;
}

int FakeMidiSystem::OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                              std::uintptr_t instance) {
    // The scripted error comes before the other checks and is used up even when the device number
    // is bad.
    if (const int code = Next(inputOpenErrors)) {
        return code;
    }
    if (device < 0 || device >= InputCount()) {
        return MidiError::kBadDeviceId;
    }
    if (input_) {
        return MidiError::kAllocated;
    }
    input_ = std::make_unique<MidiInputDriver>(kInputHandle, callback, instance);
    handle = kInputHandle;
    ++inputOpens_;
    return MidiError::kNoError;
}

int FakeMidiSystem::CloseInput(MidiHandle handle) {
    if (handle != kInputHandle || !input_) {
        return MidiError::kInvalidHandle;
    }
    input_.reset();
    ++inputCloses_;
    return MidiError::kNoError;
}

int FakeMidiSystem::AddInputBuffer(MidiHandle handle, MidiHeader* header) {
    if (handle != kInputHandle || !input_) {
        return MidiError::kInvalidHandle;
    }
    const int code = input_->AddBuffer(header);
    // Runs after the buffer is accepted, so a Deliver from the hook finds it in place.
    if (code == MidiError::kNoError && onBufferAdded) {
        onBufferAdded();
    }
    return code;
}

int FakeMidiSystem::StartInput(MidiHandle handle) {
    if (handle != kInputHandle || !input_) {
        return MidiError::kInvalidHandle;
    }
    input_->Start();
    return MidiError::kNoError;
}

int FakeMidiSystem::StopInput(MidiHandle handle) {
    if (handle != kInputHandle || !input_) {
        return MidiError::kInvalidHandle;
    }
    input_->Stop();
    return MidiError::kNoError;
}

int FakeMidiSystem::ResetInput(MidiHandle handle) {
    if (handle != kInputHandle || !input_) {
        return MidiError::kInvalidHandle;
    }
    input_->Reset();
    return MidiError::kNoError;
}

// The callback is ignored: the end of playing shows only through ReleaseLong.
int FakeMidiSystem::OpenOutput(MidiHandle& handle, int device, MidiCallback, std::uintptr_t) {
    if (const int code = Next(outputOpenErrors)) {
        return code;
    }
    if (device < 0 || device >= OutputCount()) {
        return MidiError::kBadDeviceId;
    }
    if (outputOpen_) {
        return MidiError::kAllocated;
    }
    outputOpen_ = true;
    handle = kOutputHandle;
    ++outputOpens_;
    return MidiError::kNoError;
}

int FakeMidiSystem::CloseOutput(MidiHandle handle) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    outputOpen_ = false;
    playing_.clear();
    ++outputCloses_;
    return MidiError::kNoError;
}

int FakeMidiSystem::ResetOutput(MidiHandle handle) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    // Forgets the messages still playing, so ReleaseLong succeeds for them at once, even those set
    // to play for ever.
    playing_.clear();
    return MidiError::kNoError;
}

int FakeMidiSystem::SendLong(MidiHandle handle, MidiHeader* header) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    // A scripted failure leaves no trace: the message is neither recorded nor passed to
    // onLongSent.
    if (const int code = Next(sendErrors)) {
        return code;
    }
    // A copy, since the caller may reuse its buffer after the send.
    const Bytes bytes(header->data, header->data + header->bufferLength);
    longSent_.push_back(bytes);
    if (stillPlayingReleases != 0) {
        playing_[header] = stillPlayingReleases;
    }
    if (onLongSent) {
        // Called before SendLong returns, so a reply delivered from here reaches the input before
        // the sender has its result.
        onLongSent(bytes);
    }
    return MidiError::kNoError;
}

int FakeMidiSystem::ReleaseLong(MidiHandle handle, MidiHeader* header) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    const auto it = playing_.find(header);
    if (it == playing_.end()) {
        return MidiError::kNoError;
    }
    // With a count of 2, two calls answer kStillPlaying, the second erasing the entry, and the
    // third finds nothing and succeeds. A count of -1 is never lowered and lasts until a reset or
    // close.
    if (it->second > 0 && --it->second == 0) {
        playing_.erase(it);
    }
    return MidiError::kStillPlaying;
}

int FakeMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    if (handle != kOutputHandle || !outputOpen_) {
        return MidiError::kInvalidHandle;
    }
    // Short messages do not draw on sendErrors.
    shortSent_.push_back(message);
    return MidiError::kNoError;
}

std::string FakeMidiSystem::ErrorText(int code) {
    return "fake error " + std::to_string(code);
}

} // namespace varnock::testsupport
