/*
 * Each override hands its arguments unchanged to the wrapped system and returns that system's
 * result as is, so error codes, handles and filled-in names come back just as the inner system
 * gave them. The reference is the sole state here; handles opened through this object belong to
 * the inner system.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/midi/MidiSystem.h"

namespace varnock {

// A MidiSystem in front of another that passes every call on; a system that
// watches or reshapes some calls overrides just those, and every other call,
// a new one included, still reaches the driver.
class ForwardingMidiSystem : public MidiSystem {
  public:
    // The inner system is borrowed, not owned, so it must outlive this object.
    explicit ForwardingMidiSystem(MidiSystem& inner) : inner_(inner) {}

    int InputCount() override { return inner_.InputCount(); }
    int OutputCount() override { return inner_.OutputCount(); }
    int InputName(int device, std::string& name) override { return inner_.InputName(device, name); }
    int OutputName(int device, std::string& name) override {
        return inner_.OutputName(device, name);
    }

    // The callback and instance go through untouched, so input events reach the program without
    // passing this object; a subclass that wants to see them has to hand on a callback of its own.
    int OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                  std::uintptr_t instance) override {
        return inner_.OpenInput(handle, device, callback, instance);
    }
    int CloseInput(MidiHandle handle) override { return inner_.CloseInput(handle); }
    int AddInputBuffer(MidiHandle handle, MidiHeader* header) override {
        return inner_.AddInputBuffer(handle, header);
    }
    int StartInput(MidiHandle handle) override { return inner_.StartInput(handle); }
    int StopInput(MidiHandle handle) override { return inner_.StopInput(handle); }
    int ResetInput(MidiHandle handle) override { return inner_.ResetInput(handle); }

    int OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                   std::uintptr_t instance) override {
        return inner_.OpenOutput(handle, device, callback, instance);
    }
    int CloseOutput(MidiHandle handle) override { return inner_.CloseOutput(handle); }
    int ResetOutput(MidiHandle handle) override { return inner_.ResetOutput(handle); }
    // Just the pointer is forwarded and no copy is made here, so the header must stay alive for as
    // long as the inner system needs it.
    int SendLong(MidiHandle handle, MidiHeader* header) override {
        return inner_.SendLong(handle, header);
    }
    int ReleaseLong(MidiHandle handle, MidiHeader* header) override {
        return inner_.ReleaseLong(handle, header);
    }
    int SendShort(MidiHandle handle, std::uint32_t message) override {
        return inner_.SendShort(handle, message);
    }
    int WaitPlayed(MidiHandle handle) override { return inner_.WaitPlayed(handle); }

    std::string ErrorText(int code) override { return inner_.ErrorText(code); }
    std::string OpenFailure() override { return inner_.OpenFailure(); }
    std::vector<std::string> Unavailable() override { return inner_.Unavailable(); }

  protected:
    // Protected so that an override can still pass its call on to the driver side.
    MidiSystem& inner_;
};

} // namespace varnock
