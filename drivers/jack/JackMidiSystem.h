#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/midi/Clock.h"
#include "core/midi/StreamMidiSystem.h"

namespace varnock {

class JackClient;

// MidiSystem on a running JACK server: its MIDI ports by their full names,
// each device opened as a JACK client of its own (named clientName, or as
// JACK renames it) with one port connected to the device. Without a server
// there are no ports and nothing on the terminal; none is ever started.
class JackMidiSystem : public StreamMidiSystem {
  public:
    explicit JackMidiSystem(Clock& clock, std::string clientName = "Varnock");

    std::vector<std::string> Unavailable() override { return unavailable_; }

  private:
    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override;
    int OpenInputPort(const std::string& name, MidiInputDriver& input,
                      std::unique_ptr<Port>& port) override;
    int OpenOutputPort(const std::string& name, std::unique_ptr<Port>& port) override;
    // The port on client, or the failure explained; code passes through.
    int Opened(std::unique_ptr<JackClient> client, int code, std::string failure,
               std::unique_ptr<Port>& port);

    std::string clientName_;
    std::vector<std::string> unavailable_;
};

} // namespace varnock
