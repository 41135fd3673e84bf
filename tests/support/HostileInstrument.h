#pragma once

#include <optional>

#include "core/synth/SynthAddress.h"
#include "tests/support/Bytes.h"

namespace varnock::testsupport {

// A tiny instrument for the MIDI drivers' tests, the same on every system:
// it answers each RQ1 with a DT1 of AnswerData, but not at all, noisily,
// short or corrupt at the addresses below, and echoes everything else.
constexpr SynthAddress kUnanswered = 0x7F0000;
constexpr SynthAddress kNoisy = 0x7E0000;   // answered through noise on the wire
constexpr SynthAddress kShort = 0x7D0000;   // answered with four data bytes
constexpr SynthAddress kCorrupt = 0x7C0000; // answered with a wrong checksum

// The data bytes of every answer of size n.
Bytes AnswerData(int n);

// What it sends back for message; nothing for a request it leaves unanswered.
std::optional<Bytes> HostileAnswer(const Bytes& message);

} // namespace varnock::testsupport
