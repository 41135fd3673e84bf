#pragma once

#include <functional>
#include <vector>

#include "core/midi/MidiSystem.h"
#include "tests/support/FakeMidiSystem.h"

namespace varnock::testsupport {

// Passes everything on to the MIDI system behind it and keeps a copy of
// every long message the program hands over, in order.
class RecordingMidiSystem : public MidiSystem {
  public:
    explicit RecordingMidiSystem(MidiSystem& inner) : inner_(inner) {}

    // Runs for each long message before the system behind sees it.
    std::function<void(const Bytes&)> onLongSent;
    std::vector<Bytes> longSent;
    // Every channel message, packed status | data1 << 8 | data2 << 16.
    std::vector<std::uint32_t> shortSent;

    int InputCount() override { return inner_.InputCount(); }
    int OutputCount() override { return inner_.OutputCount(); }
    int InputName(int device, std::string& name) override { return inner_.InputName(device, name); }
    int OutputName(int device, std::string& name) override {
        return inner_.OutputName(device, name);
    }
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
    int SendLong(MidiHandle handle, MidiHeader* header) override {
        Bytes message(header->data, header->data + header->bufferLength);
        if (onLongSent) {
            onLongSent(message);
        }
        longSent.push_back(std::move(message));
        return inner_.SendLong(handle, header);
    }
    int ReleaseLong(MidiHandle handle, MidiHeader* header) override {
        return inner_.ReleaseLong(handle, header);
    }
    int SendShort(MidiHandle handle, std::uint32_t message) override {
        shortSent.push_back(message);
        return inner_.SendShort(handle, message);
    }
    std::string ErrorText(int code) override { return inner_.ErrorText(code); }

  private:
    MidiSystem& inner_;
};

} // namespace varnock::testsupport
