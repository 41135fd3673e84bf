#pragma once

#include <mutex>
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
    void WatchServer(const ServerLost& lost) override;

  private:
    // From each port's client: told once until a port opens again.
    void ServerShutDown(const std::string& why);
    // A port that opens is on a server that runs: its loss is told again.
    template <typename Port> OpenedPort<Port> Opened(OpenedPort<Port> opened) {
        if (opened.port) {
            const std::lock_guard lock(lostMutex_);
            lostTold_ = false;
        }
        return opened;
    }

    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override;
    OpenedPort<MidiInput> OpenInputPort(const std::string& name, MidiInputDriver& input) override;
    OpenedPort<MidiOutput> OpenOutputPort(const std::string& name) override;

    std::string clientName_;
    std::vector<std::string> unavailable_;
    std::mutex lostMutex_;
    ServerLost lost_;
    bool lostTold_ = false;
};

} // namespace varnock
