#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/midi/Clock.h"
#include "core/midi/StreamMidiSystem.h"

namespace varnock {

// MidiSystem over RtMidi on the platform's own MIDI system: the ALSA
// sequencer here (JACK has a backend of its own), its ports named as the
// sequencer's own tools show them. Without the sequencer device there are
// no ports and nothing on the terminal. RtMidi errors become MidiError
// codes, and a failed open is explained in the system's words.
class RtMidiSystem : public StreamMidiSystem {
  public:
    explicit RtMidiSystem(Clock& clock, std::string clientName = "Varnock");

    std::vector<std::string> Unavailable() override { return unavailable_; }

  private:
    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override;
    int OpenInputPort(const std::string& name, MidiInputDriver& input,
                      std::unique_ptr<Port>& port) override;
    int OpenOutputPort(const std::string& name, std::unique_ptr<Port>& port) override;
    // A fresh client of kind Midi, openPort run on it with the port's index,
    // kept as an Opened port; the failure explained otherwise.
    template <typename Midi, typename Opened, typename OpenPort>
    int OpenNamed(const std::string& name, std::unique_ptr<Port>& port, OpenPort openPort);

    std::string clientName_;
    int api_; // RtMidi::Api; RtMidi::UNSPECIFIED when there is none to use
    std::vector<std::string> unavailable_;
};

} // namespace varnock
