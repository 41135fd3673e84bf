#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/midi/StreamMidiSystem.h"

namespace varnock {

class JackClient;

// MidiSystem on a running JACK server: its MIDI ports by their full names,
// each device opened as a port of the process's one JACK client (named
// clientName, or as JACK renames it) connected to the device. Without a
// server there are no ports and nothing on the terminal; none is ever
// started. A server that has gone away is looked for again at the next
// listing.
class JackMidiSystem : public StreamMidiSystem {
  public:
    explicit JackMidiSystem(std::string clientName = "Varnock");
    ~JackMidiSystem() override;

    std::vector<std::string> Unavailable() override { return unavailable_; }
    void WatchServer(const ServerLost& lost) override;

  private:
    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override;
    OpenedPort<MidiInput> OpenInputPort(const std::string& name, MidiInputDriver& input) override;
    OpenedPort<MidiOutput> OpenOutputPort(const std::string& name) override;
    // The process's client, opened again when the last one lost its server.
    std::shared_ptr<JackClient> Client();
    // From the client's thread: told once for each server that goes.
    void ServerShutDown();

    std::string clientName_;
    std::shared_ptr<JackClient> client_;
    int watch_ = 0;
    std::vector<std::string> unavailable_;
    std::mutex lostMutex_;
    ServerLost lost_;
    bool lostTold_ = false;
};

} // namespace varnock
