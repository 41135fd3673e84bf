#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/midi/ForwardingMidiSystem.h"
#include "core/midi/SysExMessage.h"
#include "tests/support/FakeMidiSystem.h"

namespace varnock::testsupport {

// Passes everything on to the MIDI system behind it and keeps a copy of
// every message the program hands to an output it opened, in order.
class RecordingMidiSystem : public ForwardingMidiSystem {
  public:
    explicit RecordingMidiSystem(MidiSystem& inner) : ForwardingMidiSystem(inner) {}

    // Runs for each long message before the system behind sees it.
    std::function<void(const Bytes&)> onLongSent;
    std::vector<Bytes> longSent;
    // Every channel message, packed status | data1 << 8 | data2 << 16.
    std::vector<std::uint32_t> shortSent;

    // shortSent without the notes, which auditions add wherever a sound is chosen.
    std::vector<std::uint32_t> ButNotes() const {
        std::vector<std::uint32_t> rest;
        for (std::uint32_t message : shortSent) {
            if ((message & 0xE0) != 0x80) {
                rest.push_back(message);
            }
        }
        return rest;
    }

    OpenedPort<MidiOutput> OpenOutput(int device) override {
        return OpenOutputBehind<Recorder>(device, *this);
    }

  private:
    class Recorder : public ForwardingMidiOutput {
      public:
        Recorder(RecordingMidiSystem& owner, std::unique_ptr<MidiOutput> inner)
            : ForwardingMidiOutput(std::move(inner)), owner_(owner) {}
        MidiError::Code Send(std::span<const std::uint8_t> message) override {
            owner_.Record(Bytes(message.begin(), message.end()));
            return inner_->Send(message);
        }

      private:
        RecordingMidiSystem& owner_;
    };

    void Record(Bytes message) {
        if (message.empty() || message.front() != SysExMessage::kStart) {
            shortSent.push_back(Packed(message));
            return;
        }
        if (onLongSent) {
            onLongSent(message);
        }
        longSent.push_back(std::move(message));
    }
};

} // namespace varnock::testsupport
