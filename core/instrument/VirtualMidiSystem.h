#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/instrument/StateKeeper.h"
#include "core/instrument/VirtualD10Device.h"
#include "core/midi/MidiInputDriver.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/WirePacer.h"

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
// apart. With wire timing, sends count as playing for their wire time. With
// a state file its StateKeeper loads the memory at start; it saves when the
// output closes and when the system goes away, and after each change for as
// long as the program polls it.
class VirtualMidiSystem : public MidiSystem {
  public:
    VirtualMidiSystem(const VirtualMidiOptions& options, Clock& clock);
    ~VirtualMidiSystem() override;

    VirtualD10Device& Device() { return *device_; }
    // Null without a state file.
    StateKeeper* State() { return state_.get(); }

    int InputCount() override { return 1; }
    int OutputCount() override { return 1; }
    int InputName(int device, std::string& name) override;
    int OutputName(int device, std::string& name) override;
    int OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                  std::uintptr_t instance) override;
    int CloseInput(MidiHandle handle) override;
    int AddInputBuffer(MidiHandle handle, MidiHeader* header) override;
    int StartInput(MidiHandle handle) override;
    int StopInput(MidiHandle handle) override;
    int ResetInput(MidiHandle handle) override;
    int OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                   std::uintptr_t instance) override;
    int CloseOutput(MidiHandle handle) override;
    int ResetOutput(MidiHandle handle) override;
    int SendLong(MidiHandle handle, MidiHeader* header) override;
    int ReleaseLong(MidiHandle handle, MidiHeader* header) override;
    int SendShort(MidiHandle handle, std::uint32_t message) override;
    std::string ErrorText(int code) override;

  private:
    static constexpr MidiHandle kInputHandle = 1;
    static constexpr MidiHandle kOutputHandle = 2;

    void Answer(std::span<const std::uint8_t> message);
    MidiInputDriver* Input(MidiHandle handle);

    WirePacer pacer_;
    std::mutex inputMutex_; // the instrument's thread delivers while the program opens and closes
    std::unique_ptr<MidiInputDriver> input_;
    bool outputOpen_ = false;
    std::unique_ptr<VirtualD10Device> device_;
    std::unique_ptr<StateKeeper> state_;
};

} // namespace varnock
