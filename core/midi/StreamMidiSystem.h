#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/midi/MidiInputDriver.h"
#include "core/midi/MidiSystem.h"

namespace varnock {

// A MidiSystem on a driver that carries plain MIDI bytes each way (RtMidi,
// JACK). The device lists and the parsing of input into whole messages live
// here; a driver adds how its ports are listed and opened. Its outputs play
// at a cable's pace unless pacing is turned off.
class StreamMidiSystem : public MidiSystem {
  public:
    void Refresh() override;
    void SetPacing(bool on) { paced_ = on; }

    std::vector<std::string> Inputs() override { return inputs_; }
    std::vector<std::string> Outputs() override { return outputs_; }
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override;
    OpenedPort<MidiOutput> OpenOutput(int device) override;

  protected:
    // The driver's port names; index i of each list is device i. Derived
    // classes call Refresh from their constructors.
    virtual void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) = 0;
    // Opens the port named as input device; received bytes go to
    // input.Receive on the driver's thread, never after the port is gone.
    virtual OpenedPort<MidiInput> OpenInputPort(const std::string& name,
                                                MidiInputDriver& input) = 0;
    virtual OpenedPort<MidiOutput> OpenOutputPort(const std::string& name) = 0;

  private:
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    bool paced_ = true;
};

} // namespace varnock
