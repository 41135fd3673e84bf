#pragma once

#include <string>
#include <vector>

#include "core/midi/MidiSystem.h"

namespace varnock {

// A MidiSystem in front of another that passes every call on; one that
// watches or reshapes the ports it opens overrides just those opens.
class ForwardingMidiSystem : public MidiSystem {
  public:
    explicit ForwardingMidiSystem(MidiSystem& inner) : inner_(inner) {}

    std::vector<std::string> Inputs() override { return inner_.Inputs(); }
    std::vector<std::string> Outputs() override { return inner_.Outputs(); }
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override {
        return inner_.OpenInput(device, receiver);
    }
    OpenedPort<MidiOutput> OpenOutput(int device) override { return inner_.OpenOutput(device); }
    std::vector<std::string> Unavailable() override { return inner_.Unavailable(); }

  protected:
    MidiSystem& inner_;
};

} // namespace varnock
