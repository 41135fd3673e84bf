#pragma once

#include <cstdint>
#include <span>

#include "core/synth/SynthAddress.h"
#include "core/tone/ChangedRuns.h"

namespace varnock {

struct MidiLink;

enum class RequestStatus : int { Done = 0, Aborted = 3, Cancelled = 5 };

// What a request shows after two unanswered tries.
enum class TimeoutBox : int { None = 0, RetryCancel = 1, AbortRetryIgnore = 2 };

constexpr std::uint32_t kRequestTryMs = 400;
constexpr int kRequestTries = 2;
constexpr const char* kRequestTimeoutCaption = "Sysex Request Timeout";
constexpr const char* kRequestTimeoutText = "Address: 0x%lx Channel: %d";

// Sends an RQ1 for size bytes at address and waits for the matching DT1,
// 400 ms a try, two tries, then the box. raw false copies the size data
// bytes, raw true the whole answer of size + 10 bytes; destination must hold
// that many. size uses its low 8 bits. Non-matching messages are given back
// and the wait goes on. Aborted or Cancelled leave destination untouched.
RequestStatus RequestData(const MidiLink& link, SynthAddress address, int size,
                          std::uint8_t* destination, TimeoutBox box, bool raw);

// One DT1 data set each; send errors are the user's business (their box),
// so both return 0.
int SendByte(const MidiLink& link, SynthAddress address, std::uint8_t value);
int SendData(const MidiLink& link, SynthAddress address, const std::uint8_t* data, int length);
// One DT1 per run of record, which starts at base: only those bytes travel.
int SendRuns(const MidiLink& link, SynthAddress base, const std::uint8_t* record,
             std::span<const ByteRun> runs);

} // namespace varnock
