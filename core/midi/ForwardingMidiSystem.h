#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/midi/MidiSystem.h"

namespace varnock {

// An output in front of another that passes everything on; one that watches
// the messages overrides Send and passes them on itself.
class ForwardingMidiOutput : public MidiOutput {
  public:
    explicit ForwardingMidiOutput(std::unique_ptr<MidiOutput> inner) : inner_(std::move(inner)) {}

    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        return inner_->Send(message);
    }
    void WaitPlayed() override { inner_->WaitPlayed(); }
    bool Paced() const override { return inner_->Paced(); }

  protected:
    std::unique_ptr<MidiOutput> inner_;
};

// A MidiSystem in front of another that passes every call on; one that
// watches or reshapes the ports it opens overrides just those opens.
class ForwardingMidiSystem : public MidiSystem {
  public:
    // The inner system is borrowed, not owned, so it must outlive this object.
    explicit ForwardingMidiSystem(MidiSystem& inner) : inner_(inner) {}

    std::vector<std::string> Inputs() override { return inner_.Inputs(); }
    std::vector<std::string> Outputs() override { return inner_.Outputs(); }
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override {
        return inner_.OpenInput(device, receiver);
    }
    OpenedPort<MidiOutput> OpenOutput(int device) override { return inner_.OpenOutput(device); }
    std::vector<std::string> Unavailable() override { return inner_.Unavailable(); }
    void WatchServer(const ServerLost& lost) override { inner_.WatchServer(lost); }
    void Refresh() override { inner_.Refresh(); }

  protected:
    // The output inner_ opens, behind a Front made of it and args.
    template <typename Front, typename... Args>
    OpenedPort<MidiOutput> OpenOutputBehind(int device, Args&... args) {
        OpenedPort<MidiOutput> opened = inner_.OpenOutput(device);
        if (opened.port) {
            opened.port = std::make_unique<Front>(args..., std::move(opened.port));
        }
        return opened;
    }

    // Protected so that an override can still pass its call on to the driver side.
    MidiSystem& inner_;
};

} // namespace varnock
