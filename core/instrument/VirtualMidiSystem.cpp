/*
 * Joins the instrument to the program's MIDI port interface. Messages sent on the open output are
 * posted to the device, and its answers come back through a callback that passes them on only
 * while an input is open. The ports handed out are small handles whose destruction frees the port
 * again; they refer back to the system, so they must be destroyed before it.
 */
#include "core/instrument/VirtualMidiSystem.h"

namespace varnock {

// The open input: the instrument's answers reach the receiver until it goes.
class VirtualMidiSystem::Input : public MidiInput {
  public:
    explicit Input(VirtualMidiSystem& system) : system_(system) {}
    ~Input() override {
        // Waits for an answer in delivery to finish, so the driver is not destroyed while Receive
        // runs on it.
        std::lock_guard lock(system_.inputMutex_);
        system_.input_.reset();
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

  private:
    VirtualMidiSystem& system_;
};

class VirtualMidiSystem::Output : public MidiOutput {
  public:
    explicit Output(VirtualMidiSystem& system) : system_(system) {}
    ~Output() override {
        system_.outputOpen_ = false;
        if (system_.state_) {
            system_.state_->Flush();
        }
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        if (message.empty()) {
            return MidiError::kInvalidParam;
        }
        system_.device_->Post({message.begin(), message.end()});
        return MidiError::kNoError;
    }
    bool Paced() const override { return system_.paced_; }

  private:
    VirtualMidiSystem& system_;
};

VirtualMidiSystem::VirtualMidiSystem(const VirtualMidiOptions& options, Clock& clock)
    : paced_(options.timing.enabled) {
    // The callback uses inputMutex_ and input_, which are declared before device_ and so exist
    // before it can run.
    device_ = std::make_unique<VirtualD10Device>(
        options.instrument, options.timing,
        [this](std::span<const std::uint8_t> message) { Answer(message); });
    if (!options.statePath.empty()) {
        state_ = std::make_unique<StateKeeper>(*device_, options.statePath, clock);
    }
}

VirtualMidiSystem::~VirtualMidiSystem() {
    // The device is idle before the last flush, and state_ goes before the device it was given by
    // reference.
    device_->WaitIdle();
    if (state_) {
        state_->Flush();
        state_.reset();
    }
    device_.reset(); // no answer may arrive while the input goes away
}

void VirtualMidiSystem::Answer(std::span<const std::uint8_t> message) {
    // Held throughout Receive, and the mutex is not recursive: code running inside that call must
    // not open or close the input.
    std::lock_guard lock(inputMutex_);
    if (input_) {
        input_->Receive(message.data(), message.size());
    }
}

OpenedPort<MidiInput> VirtualMidiSystem::OpenInput(int device, MidiReceiver& receiver) {
    if (device != 0) {
        return OpenedPort<MidiInput>::Failed(MidiError::kBadDeviceId);
    }
    std::lock_guard lock(inputMutex_);
    if (input_) {
        return OpenedPort<MidiInput>::Failed(MidiError::kAllocated);
    }
    input_ = std::make_unique<MidiInputDriver>(receiver);
    return {std::make_unique<Input>(*this), MidiError::kNoError, {}};
}

OpenedPort<MidiOutput> VirtualMidiSystem::OpenOutput(int device) {
    if (device != 0) {
        return OpenedPort<MidiOutput>::Failed(MidiError::kBadDeviceId);
    }
    if (outputOpen_) {
        return OpenedPort<MidiOutput>::Failed(MidiError::kAllocated);
    }
    outputOpen_ = true;
    return {std::make_unique<Output>(*this), MidiError::kNoError, {}};
}

} // namespace varnock
