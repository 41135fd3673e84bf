/*
 * Opens devices by their place in the lists that Refresh fills, and wraps each opened port. An
 * input is paired with the MidiInputDriver it feeds, which leads on to the receiver; an output
 * gains the answer to Paced and otherwise passes messages straight through.
 */
#include "core/midi/StreamMidiSystem.h"

namespace varnock {

namespace {

// The driver's port and the parser it feeds.
class StreamInput : public MidiInput {
  public:
    explicit StreamInput(MidiReceiver& receiver) : driver(receiver) {}
    MidiInputDriver driver;
    std::unique_ptr<MidiInput> port; // last: goes first, so nothing reaches a parser gone
};

class StreamOutput : public MidiOutput {
  public:
    StreamOutput(std::unique_ptr<MidiOutput> port, bool paced)
        : port_(std::move(port)), paced_(paced) {}
    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        return port_->Send(message);
    }
    bool Paced() const override { return paced_; }

  private:
    std::unique_ptr<MidiOutput> port_;
    bool paced_;
};

} // namespace

void StreamMidiSystem::Refresh() {
    // Emptied first so that numbering starts at 0 again; ports already open are not touched.
    inputs_.clear();
    outputs_.clear();
    ListPorts(inputs_, outputs_);
}

OpenedPort<MidiInput> StreamMidiSystem::OpenInput(int device, MidiReceiver& receiver) {
    if (device < 0 || device >= static_cast<int>(inputs_.size())) {
        return OpenedPort<MidiInput>::Failed(MidiError::kBadDeviceId);
    }
    // Made before the port, which needs the driver to deliver to. Being on the heap, the driver
    // keeps its address when input is moved into opened.port.
    auto input = std::make_unique<StreamInput>(receiver);
    OpenedPort<MidiInput> opened = OpenInputPort(inputs_[device], input->driver);
    if (opened.port) {
        input->port = std::move(opened.port);
        opened.port = std::move(input);
    }
    return opened;
}

OpenedPort<MidiOutput> StreamMidiSystem::OpenOutput(int device) {
    if (device < 0 || device >= static_cast<int>(outputs_.size())) {
        return OpenedPort<MidiOutput>::Failed(MidiError::kBadDeviceId);
    }
    OpenedPort<MidiOutput> opened = OpenOutputPort(outputs_[device]);
    // A failed open is returned as it came, with its code and reason.
    if (opened.port) {
        opened.port = std::make_unique<StreamOutput>(std::move(opened.port), paced_);
    }
    return opened;
}

} // namespace varnock
