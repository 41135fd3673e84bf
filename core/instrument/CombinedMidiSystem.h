#pragma once

#include <map>
#include <memory>

#include "core/midi/MidiSystem.h"

namespace varnock {

// The devices of first, then those of second, in both directions, as one
// MidiSystem: the built-in virtual D-10 ahead of the real devices, so it is
// device 0 in every list. Handles are its own; callbacks see them in place
// of the inner system's. Whoever opens a device closes it, before either
// system goes away.
class CombinedMidiSystem : public MidiSystem {
  public:
    CombinedMidiSystem(MidiSystem& first, MidiSystem& second);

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
    int WaitPlayed(MidiHandle handle) override;
    // The texts of the real devices' system; the codes mean the same in both.
    std::string ErrorText(int code) override;
    // Those of first, then those of second.
    std::vector<std::string> Unavailable() override;
    // That of the system the last open went to.
    std::string OpenFailure() override;

  private:
    // One open device. Its address is the instance data the inner system
    // hands to Forward, so it stays put until the device is closed.
    struct Route {
        MidiSystem* system;
        MidiHandle inner;
        MidiHandle outer;
        bool input;
        MidiCallback callback;
        std::uintptr_t instance;
    };
    struct Target {
        MidiSystem* system;
        int device;
    };

    static void Forward(MidiHandle handle, std::uint32_t message, std::uintptr_t instance,
                        std::uintptr_t param1, std::uintptr_t param2);
    static Target Pick(MidiSystem& first, MidiSystem& second, int firstCount, int device);
    int Open(bool input, MidiHandle& handle, int device, MidiCallback callback,
             std::uintptr_t instance);
    int Close(MidiHandle handle, bool input);
    Route* Find(MidiHandle handle, bool input);

    MidiSystem& first_;
    MidiSystem& second_;
    std::map<MidiHandle, std::unique_ptr<Route>> routes_;
    MidiHandle nextHandle_ = 1;
    MidiSystem* lastOpened_ = nullptr;
};

} // namespace varnock
