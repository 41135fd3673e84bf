#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/midi/MidiSystem.h"

namespace varnock {

class Clock;

// Where an instrument answered: asked on output device output, answered on
// input device input, with exclusive device identifier deviceId (16-31).
struct FoundInstrument {
    int output = 0;
    int input = 0;
    std::uint8_t deviceId = 0;

    bool operator==(const FoundInstrument&) const = default;
};

// A device the search could not open, and why.
struct UnopenedDevice {
    bool input = false;
    int device = 0;
    std::string name;
    MidiError::Code code = MidiError::kNoError;
    // The system's own words; may be empty.
    std::string reason;
};

struct FindResult {
    // By output, then input, then device identifier.
    std::vector<FoundInstrument> found;
    std::vector<UnopenedDevice> unopened;
};

// How long after the last request has played answers are awaited.
constexpr std::uint32_t kFindAnswerMs = 250;

// Looks for the instrument on every output paired with every input, for
// every device identifier: each output asks, all at once, for one byte of
// the system area with each identifier, a byte of its own so that an answer
// tells which output it came through; every input listens meanwhile. Only a
// whole, right data set from the identifier asked, for exactly the byte
// asked, counts as an answer. Devices that answer nothing are left as they
// were; those that cannot be opened are named. Outputs beyond the system
// area's size are asked in further rounds.
FindResult FindInstruments(MidiSystem& system, Clock& clock,
                           std::uint32_t answerMs = kFindAnswerMs);

} // namespace varnock
