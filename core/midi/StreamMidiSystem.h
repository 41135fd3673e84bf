#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/midi/Clock.h"
#include "core/midi/MidiInputDriver.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/WirePacer.h"

namespace varnock {

// The texts of MidiError codes as a driver of real devices words them.
std::string MidiErrorText(int code);

// A MidiSystem on a driver that carries plain MIDI bytes each way (RtMidi,
// JACK). The device lists, the handles, the one input buffer, short-message
// packing and the cable's pace live here; a driver adds how its ports are
// listed and opened. Output is paced to the wire time of a MIDI cable
// unless pacing is turned off.
class StreamMidiSystem : public MidiSystem {
  public:
    // One open device of the driver. Destroying it closes it: no byte
    // reaches the input driver afterwards.
    class Port {
      public:
        virtual ~Port() = default;
        // A whole message; a MidiError code.
        virtual int Send(const std::uint8_t* bytes, std::size_t length) = 0;
    };

    explicit StreamMidiSystem(Clock& clock);
    ~StreamMidiSystem() override;

    // Lists the ports again; devices already open stay open.
    void Refresh();
    void SetPacing(bool on) { pacer_.SetEnabled(on); }

    int InputCount() override;
    int OutputCount() override;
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
    std::string OpenFailure() override { return openFailure_; }

  protected:
    // The driver's port names; index i of each list is device i. Derived
    // classes call Refresh from their constructors.
    virtual void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) = 0;
    // Opens the port named as input or output device; received bytes go to
    // input.Receive on the driver's thread. A MidiError code.
    virtual int OpenInputPort(const std::string& name, MidiInputDriver& input,
                              std::unique_ptr<Port>& port) = 0;
    virtual int OpenOutputPort(const std::string& name, std::unique_ptr<Port>& port) = 0;
    // From a failing OpenInputPort or OpenOutputPort: the driver's words for why.
    void ExplainOpenFailure(std::string reason) { openFailure_ = std::move(reason); }

  private:
    struct Input {
        std::unique_ptr<MidiInputDriver> driver;
        std::unique_ptr<Port> port; // last: goes first, so nothing arrives at a driver gone
    };

    MidiInputDriver* FindInput(MidiHandle handle);
    Port* FindOutput(MidiHandle handle);

    Clock& clock_; // woken by every input
    WirePacer pacer_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    std::map<MidiHandle, Input> openInputs_;
    std::map<MidiHandle, std::unique_ptr<Port>> openOutputs_;
    MidiHandle nextHandle_ = 1;
    std::string openFailure_;
};

} // namespace varnock
