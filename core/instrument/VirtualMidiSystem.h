#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "core/instrument/StateKeeper.h"
#include "core/instrument/VirtualD10Device.h"
#include "core/midi/MidiInputDriver.h"
#include "core/midi/MidiSystem.h"

namespace varnock {

constexpr const char* kVirtualD10Name = "Virtual D-10";

struct VirtualMidiOptions {
    VirtualD10Options instrument;
    // Off: messages are played and answered the moment they are sent (tests).
    WireTiming timing{true, std::chrono::microseconds(0)};
    // Where the instrument's memory lives between runs; empty: nowhere.
    std::string statePath;
};

// The built-in virtual D-10 as a MIDI system of one input and one output
// device, both named "Virtual D-10". It answers through the same input path
// as real hardware, from its own thread, so the program cannot tell the two
// apart. With wire timing its output plays at a cable's pace. With a state
// file its StateKeeper loads the memory at start; it saves when the output
// closes and when the system goes away, and after each change for as long
// as the program polls it.
class VirtualMidiSystem : public MidiSystem {
  public:
    VirtualMidiSystem(const VirtualMidiOptions& options, Clock& clock);
    ~VirtualMidiSystem() override;
    VirtualMidiSystem(const VirtualMidiSystem&) = delete;
    VirtualMidiSystem& operator=(const VirtualMidiSystem&) = delete;

    VirtualD10Device& Device() { return *device_; }
    // Null without a state file.
    StateKeeper* State() { return state_.get(); }

    std::vector<std::string> Inputs() override { return {kVirtualD10Name}; }
    std::vector<std::string> Outputs() override { return {kVirtualD10Name}; }
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override;
    OpenedPort<MidiOutput> OpenOutput(int device) override;

  private:
    class Input;
    class Output;

    void Answer(std::span<const std::uint8_t> message);

    bool paced_;
    std::mutex inputMutex_; // the instrument's thread delivers while the program opens and closes
    std::unique_ptr<MidiInputDriver> input_;
    bool outputOpen_ = false;
    std::unique_ptr<VirtualD10Device> device_;
    std::unique_ptr<StateKeeper> state_;
};

} // namespace varnock
