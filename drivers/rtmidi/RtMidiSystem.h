#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/midi/Clock.h"
#include "core/midi/MidiInputDriver.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/WirePacer.h"

class RtMidiIn;
class RtMidiOut;

namespace varnock {

// MidiSystem over RtMidi: the ports of every API RtMidi offers, ALSA
// sequencer first, then JACK, numbered in that order. An API that is not
// there (no /dev/snd/seq, no JACK server) contributes no ports and no
// output on the terminal. RtMidi errors become MidiError codes. Output is
// paced to the wire time of a MIDI cable unless pacing is turned off.
class RtMidiSystem : public MidiSystem {
  public:
    explicit RtMidiSystem(Clock& clock, std::string clientName = "Varnock");
    ~RtMidiSystem() override;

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

    struct Port {
        int api; // RtMidi::Api
        std::string name;
    };

  private:
    struct Input {
        std::unique_ptr<MidiInputDriver> driver;
        std::unique_ptr<RtMidiIn> midi;
    };

    MidiInputDriver* FindInput(MidiHandle handle);
    RtMidiOut* FindOutput(MidiHandle handle);

    std::string clientName_;
    WirePacer pacer_;
    std::vector<Port> inputs_;
    std::vector<Port> outputs_;
    std::map<MidiHandle, Input> openInputs_;
    std::map<MidiHandle, std::unique_ptr<RtMidiOut>> openOutputs_;
    MidiHandle nextHandle_ = 1;
};

} // namespace varnock
