/*
 * Reads and writes the instrument's memory by exclusive messages. For a read, RequestData runs
 * Try, which sends an RQ1 and takes input until a message passes IsAnswer or the deadline ends the
 * wait; when the tries are used up, AskTimeout's button decides whether another round starts.
 * Writes go out as DT1 through the same Send and wait for no reply. Destination is written only
 * after a complete answer has been checked.
 */
#include "core/midi/RequestData.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

void Send(const MidiLink& link, std::uint8_t command, SynthAddress address,
          const std::uint8_t* data, int length) {
    std::array<std::uint8_t, kOutputBufferSize> message{};
    const int size = EncodeMessage(link.deviceId, message.data(), data, length, command, address);
    // Only the part of the buffer that EncodeMessage filled goes out, not the zeros behind it.
    SendLong(link, std::span(message).first(static_cast<std::size_t>(size)));
}

// The whole data set asked for, from this instrument and for exactly
// address; a short, long, cut or corrupt one is no answer at all.
bool IsAnswer(const MidiLink& link, const InputMessage& message, SynthAddress address, int size) {
    return MatchReply(link.deviceId, message.data.data(), message.length, address) ==
               SysExMessage::kDT1 &&
           IsWholeDataSet(message.data.data(), message.length, size);
}

// An answer is exactly size + 10 bytes, all of them received.
void CopyAnswer(const InputMessage& message, int size, std::uint8_t* destination, bool raw) {
    // Relies on IsAnswer having checked the length. For size 4, raw copies 14 bytes from the start
    // of the message, otherwise the 4 bytes from kBodyOffset on.
    if (raw) {
        std::memcpy(destination, message.data.data(), size + SysExMessage::kDataOverhead);
    } else {
        std::memcpy(destination, message.data.data() + SysExMessage::kBodyOffset, size);
    }
}

// One RQ1 and its 400 ms; true when the answer came and was copied.
bool Try(const MidiLink& link, SynthAddress address, int size, std::uint8_t* destination,
         bool raw) {
    // Whatever came in before the request went out cannot be its answer.
    link.inPort.DropWaiting();
    // An RQ1 has no data of its own, hence the null pointer; length here is the number of bytes
    // asked for.
    Send(link, SysExMessage::kRQ1, address, nullptr, size);
    // Set once for the whole try, so messages that do not match cannot prolong the wait.
    const std::uint32_t deadline = link.clock.Milliseconds() + kRequestTryMs;
    InputMessage message;
    while (link.inPort.Take(link.clock, deadline, message)) {
        if (IsAnswer(link, message, address, size)) {
            CopyAnswer(message, size, destination, raw);
            return true;
        }
    }
    return false;
}

PromptButton AskTimeout(const MidiLink& link, SynthAddress address, TimeoutBox box) {
    char text[64];
    // The device id counts from 0 but is shown from 1: id 16 appears as channel 17.
    std::snprintf(text, sizeof text, kRequestTimeoutText, static_cast<unsigned long>(address),
                  link.deviceId + 1);
    Prompt prompt;
    prompt.text = text;
    prompt.caption = kRequestTimeoutCaption;
    prompt.icon = PromptIcon::Exclamation;
    prompt.buttons = box == TimeoutBox::RetryCancel ? PromptButtons::RetryCancel
                                                    : PromptButtons::AbortRetryIgnore;
    prompt.defaultButton = PromptButton::Retry;
    return link.prompter.Show(prompt);
}

} // namespace

RequestStatus RequestData(const MidiLink& link, SynthAddress address, int size,
                          std::uint8_t* destination, TimeoutBox box, bool raw) {
    // Cut before the first try so that request, check and copy agree on one size: 300 becomes 44,
    // and 256 becomes 0.
    size &= 0xFF;
    for (;;) {
        for (int t = 0; t < kRequestTries; ++t) {
            if (Try(link, address, size, destination, raw)) {
                return RequestStatus::Done;
            }
        }
        // Without a box, silence is reported as Cancelled, after two tries of 400 ms.
        if (box == TimeoutBox::None) {
            return RequestStatus::Cancelled;
        }
        switch (AskTimeout(link, address, box)) {
        case PromptButton::Retry:
            // Leaves only the switch; the outer loop then starts two fresh tries.
            break;
        case PromptButton::Abort:
            return RequestStatus::Aborted;
        // Cancel and Ignore both end here.
        default:
            return RequestStatus::Cancelled;
        }
    }
}

int SendByte(const MidiLink& link, SynthAddress address, std::uint8_t value) {
    Send(link, SysExMessage::kDT1, address, &value, 1);
    return 0;
}

int SendData(const MidiLink& link, SynthAddress address, const std::uint8_t* data, int length) {
    // The outgoing message holds a data set of at most 270 bytes.
    const int fits = static_cast<int>(kOutputBufferSize) - SysExMessage::kDataOverhead;
    // A longer length is cut, not split: of 300 bytes the first 270 go out. A negative one counts
    // as 0.
    Send(link, SysExMessage::kDT1, address, data, std::clamp(length, 0, fits));
    return 0;
}

int SendRuns(const MidiLink& link, SynthAddress base, const std::uint8_t* record,
             std::span<const ByteRun> runs) {
    for (const ByteRun& run : runs) {
        // The offset moves address and source together: a run at offset 5 of length 3 sends
        // record[5] to record[7].
        SendData(link, OffsetAddress(base, static_cast<std::uint32_t>(run.offset)),
                 record + run.offset, run.length);
    }
    return 0;
}

} // namespace varnock
