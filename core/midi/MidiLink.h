#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/midi/MidiPorts.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

class MidiSystem;
class Prompter;
class Clock;
class BusyCursor;

// Part N on channel N - 1.
constexpr std::array<std::uint8_t, 8> kDefaultPartChannels{0, 1, 2, 3, 4, 5, 6, 7};

// The one link to the instrument: the two port records, the exclusive device
// identifier and the MIDI channel of each of the eight parts, plus the
// services every request and send goes through. The application owns the
// services and the port records and makes the link once they exist; the
// link only refers to them.
struct MidiLink {
    MidiLink(MidiPorts& ports, MidiSystem& midiSystem, Clock& ticks, Prompter& boxes,
             BusyCursor* cursor = nullptr)
        : inPort(ports.in), outPort(ports.out), system(midiSystem), clock(ticks), prompter(boxes),
          busyCursor(cursor) {}
    MidiLink(const MidiLink&) = delete;
    MidiLink& operator=(const MidiLink&) = delete;

    MidiInPort& inPort;
    MidiOutPort& outPort;
    std::uint8_t deviceId = kDefaultDeviceId;
    std::uint16_t inDevice = 0;
    std::uint16_t outDevice = 0;
    // The devices' names as chosen, so that Retry finds them again in lists
    // made anew; empty when not known.
    std::string inName;
    std::string outName;
    std::array<std::uint8_t, 8> partChannels = kDefaultPartChannels;

    MidiSystem& system;
    Clock& clock;
    Prompter& prompter;
    BusyCursor* busyCursor; // may be null
    // Cleared for the rest of the run when the instrument does not answer
    // for the patch temporary area.
    bool patchAreaPresent = true;
    // The image's areas not (wholly) read from the instrument: their bytes
    // are no copy of the instrument's, so nothing sends them back unasked.
    // unreadAreas holds ReadSynthMemory's area flags, unreadToneTemps bit n
    // tone temporary area n + 1. Everything starts unread.
    unsigned unreadAreas = ~0u;
    unsigned unreadToneTemps = 0xFF;
};

constexpr const char* kProgramCaption = "Varnock";
constexpr const char* kCannotOpenInText = "Cannot open MIDI In device '%s' (%d)";
constexpr const char* kCannotOpenOutText = "Cannot open MIDI Out device '%s' (%d)";
constexpr const char* kSendErrorText = "Sysex Send Error (%d)";
constexpr std::uint32_t kSendWaitLimitMs = 1000;

// The device to open: stored while names[stored] is name (or no name is
// given), else the index that now carries name, else stored.
int LocateDevice(int stored, const std::string& name, const std::vector<std::string>& names);

// Opens link.inDevice on link.inPort and then link.outDevice on
// link.outPort, asking Retry/Cancel on each failure. Each try first looks
// for the device by its name, and Retry lists the devices again, so a
// device that came after the lists were made is found. 0 when both are
// open, non-zero otherwise. owner is the boxes' owner window.
int OpenMidiPorts(MidiLink& link, void* owner = nullptr);
// The output alone, as OpenMidiPorts opens it, for a link that only sends.
int OpenMidiOutput(MidiLink& link, void* owner = nullptr);

// 0 or the MidiSystem's error code, and then, when reason is given, the
// system's words for why. Opening an open port closes it first.
int OpenInput(MidiSystem& system, MidiInPort& port, int device, std::string* reason = nullptr);
int CloseInput(MidiSystem& system, MidiInPort& port);
int OpenOutput(MidiSystem& system, MidiOutPort& port, int device, std::string* reason = nullptr);
int CloseOutput(MidiSystem& system, MidiOutPort& port);

// Hands one whole message to the output, asking Retry/Cancel while the
// device refuses it; after Cancel the message is dropped.
void SendLong(const MidiLink& link, std::span<const std::uint8_t> message);
// Returns once every message sent so far has played.
void WaitPlayed(const MidiLink& link);
// A channel message on the output port, packed status | data1 << 8 | data2 << 16.
int SendShort(const MidiLink& link, std::uint32_t message);

} // namespace varnock
