#pragma once

#include <string>
#include <vector>

#include "core/midi/StreamMidiSystem.h"

namespace varnock {

// MidiSystem on a running JACK server: its MIDI ports by their full names,
// each device opened as a JACK client of its own (named clientName, or as
// JACK renames it) with one port connected to the device. Without a server
// there are no ports and nothing on the terminal; none is ever started.
class JackMidiSystem : public StreamMidiSystem {
  public:
    explicit JackMidiSystem(std::string clientName = "Varnock");

    std::vector<std::string> Unavailable() override { return unavailable_; }

  private:
    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override;
    OpenedPort<MidiInput> OpenInputPort(const std::string& name, MidiInputDriver& input) override;
    OpenedPort<MidiOutput> OpenOutputPort(const std::string& name) override;

    std::string clientName_;
    std::vector<std::string> unavailable_;
};

} // namespace varnock
