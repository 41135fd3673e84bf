#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/midi/StreamMidiSystem.h"

namespace varnock {

// MidiSystem over RtMidi on the platform's own MIDI system: the ALSA
// sequencer here (JACK has a backend of its own), its ports named as the
// sequencer's own tools show them. Without the sequencer device there are
// no ports and nothing on the terminal. RtMidi errors become MidiError
// codes, and a failed open is explained in the system's words.
class RtMidiSystem : public StreamMidiSystem {
  public:
    explicit RtMidiSystem(std::string clientName = "Varnock");

    std::vector<std::string> Unavailable() override { return unavailable_; }

  private:
    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override;
    OpenedPort<MidiInput> OpenInputPort(const std::string& name, MidiInputDriver& input) override;
    OpenedPort<MidiOutput> OpenOutputPort(const std::string& name) override;
    // A fresh client of kind Midi, openPort run on it with the port's index,
    // kept as a Port; the failure explained otherwise.
    template <typename Midi, typename Port, typename Base, typename OpenPort>
    OpenedPort<Base> OpenNamed(const std::string& name, OpenPort openPort);

    std::string clientName_;
    int api_; // RtMidi::Api; RtMidi::UNSPECIFIED when there is none to use
    std::vector<std::string> unavailable_;
};

} // namespace varnock
