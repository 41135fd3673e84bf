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

    OpenedPort<MidiOutput> OpenOutput(int device) override {
        OpenedPort<MidiOutput> opened = inner_.OpenOutput(device);
        if (opened.port) {
            opened.port = std::make_unique<Recorder>(*this, std::move(opened.port));
        }
        return opened;
    }

  private:
    class Recorder : public MidiOutput {
      public:
        Recorder(RecordingMidiSystem& owner, std::unique_ptr<MidiOutput> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        MidiError::Code Send(std::span<const std::uint8_t> message) override {
            owner_.Record(Bytes(message.begin(), message.end()));
            return inner_->Send(message);
        }
        void WaitPlayed() override { inner_->WaitPlayed(); }
        bool Paced() const override { return inner_->Paced(); }

      private:
        RecordingMidiSystem& owner_;
        std::unique_ptr<MidiOutput> inner_;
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
