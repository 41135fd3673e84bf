#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/porthub/MidiPorts.h"

namespace varnock {

// Result codes of a MidiSystem, numbered as the classic multimedia system
// numbers them so the boxes show familiar figures.
namespace MidiError {
constexpr int kNoError = 0;
constexpr int kError = 1;
constexpr int kBadDeviceId = 2;
constexpr int kNotEnabled = 3;
constexpr int kAllocated = 4;
constexpr int kInvalidHandle = 5;
constexpr int kNoDriver = 6;
constexpr int kNoMemory = 7;
constexpr int kNotSupported = 8;
constexpr int kInvalidParam = 11;
constexpr int kUnprepared = 64;
constexpr int kStillPlaying = 65;
constexpr int kNotReady = 67;
constexpr int kNoDevice = 68;
} // namespace MidiError

// The MIDI devices as the link needs them. Devices are numbered 0..count-1
// in each direction. Every operation returns a MidiError code; no exception
// leaves an implementation.
//
// Input contract: after OpenInput and StartInput, each complete exclusive
// message (at most the buffer's length; a longer one is cut) is written into
// the one buffer given with AddInputBuffer, and the callback is called with
// kMimLongData and the header's address as param1. Until the buffer is given
// back, further exclusive input is lost (the callback gets it as
// kMimLongUnbuffered, for the monitor, and must ignore it otherwise). Short
// messages arrive as kMimData with the packed message (status | data1 << 8 |
// data2 << 16) in param1.
//
// Output contract: SendLong hands a whole message to the driver; ReleaseLong
// answers kStillPlaying while the message is still going out on the wire and
// 0 once the driver has let go of the header.
class MidiSystem {
  public:
    virtual ~MidiSystem() = default;

    virtual int InputCount() = 0;
    virtual int OutputCount() = 0;
    // name is cleared first; it stays empty when the query fails.
    virtual int InputName(int device, std::string& name) = 0;
    virtual int OutputName(int device, std::string& name) = 0;

    virtual int OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                          std::uintptr_t instance) = 0;
    virtual int CloseInput(MidiHandle handle) = 0;
    virtual int AddInputBuffer(MidiHandle handle, MidiHeader* header) = 0;
    virtual int StartInput(MidiHandle handle) = 0;
    virtual int StopInput(MidiHandle handle) = 0;
    // Stops input and takes back the buffer.
    virtual int ResetInput(MidiHandle handle) = 0;

    virtual int OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                           std::uintptr_t instance) = 0;
    virtual int CloseOutput(MidiHandle handle) = 0;
    virtual int ResetOutput(MidiHandle handle) = 0;
    virtual int SendLong(MidiHandle handle, MidiHeader* header) = 0;
    virtual int ReleaseLong(MidiHandle handle, MidiHeader* header) = 0;
    virtual int SendShort(MidiHandle handle, std::uint32_t message) = 0;
    // Returns once everything sent on the output has played. A system whose
    // sends the link itself waits for has nothing left to wait for.
    virtual int WaitPlayed(MidiHandle) { return MidiError::kNoError; }

    virtual std::string ErrorText(int code) = 0;
    // Why the last OpenInput or OpenOutput failed, in the MIDI system's own
    // words ("Device or resource busy"); empty when it gave none.
    virtual std::string OpenFailure() { return {}; }

    // A phrase for each MIDI system that was tried and could not be used,
    // with its reason ("no JACK server running"): why a list may be short.
    virtual std::vector<std::string> Unavailable() { return {}; }
};

} // namespace varnock
