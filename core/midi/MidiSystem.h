#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace varnock {

// What a MIDI operation came to, numbered as the classic multimedia system
// numbers its results so the boxes show familiar figures.
namespace MidiError {
enum Code : int {
    kNoError = 0,
    kError = 1,
    kBadDeviceId = 2,
    kNotEnabled = 3,
    kAllocated = 4,
    kInvalidHandle = 5,
    kNoDriver = 6,
    kNoMemory = 7,
    kNotSupported = 8,
    kInvalidParam = 11,
    kNotReady = 67,
    kNoDevice = 68,
};
} // namespace MidiError

// Takes whole messages (one exclusive message, or one channel or system
// message) from an open input, on the driver's thread.
class MidiReceiver {
  public:
    virtual ~MidiReceiver() = default;
    virtual void Received(std::span<const std::uint8_t> message) = 0;
};

// An open input device; destroying it closes it, and once the destructor has
// returned no message reaches the receiver any more.
class MidiInput {
  public:
    virtual ~MidiInput() = default;
};

// An open output device; destroying it closes it.
class MidiOutput {
  public:
    virtual ~MidiOutput() = default;
    // Hands one whole message to the device and returns once the device has
    // taken it (not necessarily played it).
    virtual MidiError::Code Send(std::span<const std::uint8_t> message) = 0;
    // Returns once everything handed over so far has played.
    virtual void WaitPlayed() {}
    // True when the device plays at a cable's pace, so that whoever queues
    // messages for it must not hand them over faster.
    virtual bool Paced() const { return false; }
};

// The result of opening a device: the port, or why there is none.
template <typename Port> struct OpenedPort {
    std::unique_ptr<Port> port;
    MidiError::Code code = MidiError::kNoError;
    // The system's own words for the failure ("Device or resource busy"); may be empty.
    std::string reason;

    static OpenedPort Failed(int failure, const std::string& why = {}) {
        OpenedPort opened;
        opened.code = static_cast<MidiError::Code>(failure);
        opened.reason = why;
        return opened;
    }
};

// The MIDI devices of one system, numbered 0..n-1 in each direction as its
// lists name them. No exception leaves an implementation. A device opened
// stays usable while the lists change; to follow a changed list, close the
// port and open the device again by its new number.
class MidiSystem {
  public:
    virtual ~MidiSystem() = default;

    virtual std::vector<std::string> Inputs() = 0;
    virtual std::vector<std::string> Outputs() = 0;
    virtual OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) = 0;
    virtual OpenedPort<MidiOutput> OpenOutput(int device) = 0;
    // A phrase for each MIDI system that was tried and could not be used,
    // with its reason ("no JACK server running"): why a list may be short.
    virtual std::vector<std::string> Unavailable() { return {}; }
    // Lists the devices again, for one that has come or gone since; devices
    // open stay open.
    virtual void Refresh() {}
    // lost runs, on a driver's thread, when every device of a system stops
    // working at once because its server shut down, with why ("the JACK
    // server has shut down"); once for each loss. An empty one stops the
    // calls: once WatchServer has returned, the old one is not running.
    using ServerLost = std::function<void(const std::string& why)>;
    virtual void WatchServer(const ServerLost& /*lost*/) {}

    int InputCount() { return static_cast<int>(Inputs().size()); }
    int OutputCount() { return static_cast<int>(Outputs().size()); }
    // name is cleared first; it stays empty for a device not listed.
    MidiError::Code InputName(int device, std::string& name) {
        return Name(Inputs(), device, name);
    }
    MidiError::Code OutputName(int device, std::string& name) {
        return Name(Outputs(), device, name);
    }

  private:
    static MidiError::Code Name(const std::vector<std::string>& names, int device,
                                std::string& name);
};

// The texts of MidiError codes as a driver of real devices words them.
std::string MidiErrorText(int code);

} // namespace varnock
