#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "core/midi/MidiSystem.h"

namespace varnock {

// The devices of every system given, in that order, in both directions, as
// one MidiSystem: the built-in virtual D-10 ahead of the real devices, so
// it is device 0 in every list. The systems outlive it and every port
// opened through it.
class CombinedMidiSystem : public MidiSystem {
  public:
    explicit CombinedMidiSystem(std::vector<MidiSystem*> systems) : systems_(std::move(systems)) {}
    template <std::derived_from<MidiSystem>... Systems>
    explicit CombinedMidiSystem(Systems&... systems) : systems_{&systems...} {}

    std::vector<std::string> Inputs() override;
    std::vector<std::string> Outputs() override;
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override;
    OpenedPort<MidiOutput> OpenOutput(int device) override;
    // Those of each system in turn.
    std::vector<std::string> Unavailable() override;
    void WatchServer(const ServerLost& lost) override;
    void Refresh() override;

  private:
    struct Target {
        MidiSystem* system = nullptr;
        int device = 0;
    };

    // The system that lists device, and its number there; no system when
    // none does.
    Target Find(int device, bool input);

    std::vector<MidiSystem*> systems_;
};

} // namespace varnock
