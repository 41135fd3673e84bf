/*
 * Reads and writes the instrument's memory by exclusive messages. RequestData sends an RQ1 through
 * Try, which polls the input port until a matching DT1 lands in its one buffer or the time runs
 * out; after a round of failed tries the user may be asked whether to go on. SendByte, SendData
 * and SendRuns all end in Send, which encodes a message and passes its ownership to SendLong.
 * Requests need the input open with its buffer at the driver.
 */
#include "core/midi/RequestData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

// For an RQ1 data is null and length is the number of bytes asked for.
void Send(const MidiLink& link, std::uint8_t command, SynthAddress address,
          const std::uint8_t* data, int length) {
    auto message = AllocateOutputMessage();
    message->header.bufferLength = static_cast<std::uint32_t>(
        EncodeMessage(link, message->data.data(), data, length, command, address));
    SendLong(link, std::move(message));
}

// The copy never reads past the input buffer, whatever size the caller asks.
void CopyAnswer(const MidiHeader& header, int size, std::uint8_t* destination, bool raw) {
    const std::size_t from = raw ? 0 : SysExMessage::kBodyOffset;
    // A raw copy takes the message's head and tail as well, so the destination needs room for size
    // + kDataOverhead bytes.
    const std::size_t wanted = raw ? size + SysExMessage::kDataOverhead : size;
    const std::size_t available = header.bufferLength > from ? header.bufferLength - from : 0;
    std::memcpy(destination, header.data + from, std::min(wanted, available));
}

// One RQ1 and its 400 ms; true when the answer came and was copied.
bool Try(const MidiLink& link, SynthAddress address, int size, std::uint8_t* destination,
         bool raw) {
    Send(link, SysExMessage::kRQ1, address, nullptr, size);
    Clock& clock = *link.clock;
    MidiInPort& port = *link.inPort;
    // Counted from the return of Send, so time spent sending does not shorten the wait. Messages
    // that do not match leave the deadline as it is.
    const std::uint32_t deadline = clock.Milliseconds() + kRequestTryMs;
    clock.BeginWait();
    while (!TickReached(clock.Milliseconds(), deadline)) {
        if (!port.longArrived.load(std::memory_order_acquire)) {
            clock.Pause();
            continue;
        }
        MidiHeader* header = port.bufferHeader.load(std::memory_order_acquire);
        const bool match =
            MatchReply(link, header->data, header->bytesRecorded, address) == SysExMessage::kDT1;
        if (match) {
            CopyAnswer(*header, size, destination, raw);
        }
        // Done after the copy, because the driver may overwrite the buffer once it has it back.
        // Messages that do not match are recycled too, or the answer behind them would be lost.
        RecycleInput(link, header);
        if (match) {
            return true;
        }
    }
    return false;
}

PromptButton AskTimeout(const MidiLink& link, SynthAddress address, TimeoutBox box) {
    char text[64];
    // The box shows the device identifier one higher than it is stored: 16 appears as 17.
    std::snprintf(text, sizeof text, kRequestTimeoutText, static_cast<unsigned long>(address),
                  link.deviceId + 1);
    Prompt prompt;
    prompt.text = text;
    prompt.caption = kRequestTimeoutCaption;
    prompt.icon = PromptIcon::Exclamation;
    prompt.buttons = box == TimeoutBox::RetryCancel ? PromptButtons::RetryCancel
                                                    : PromptButtons::AbortRetryIgnore;
    prompt.defaultButton = PromptButton::Retry;
    return link.prompter->Show(prompt);
}

} // namespace

RequestStatus RequestData(const MidiLink& link, SynthAddress address, int size,
                          std::uint8_t* destination, TimeoutBox box, bool raw) {
    // Only the low eight bits count: 300 asks for 44 bytes.
    size &= 0xFF;
    for (;;) {
        for (int t = 0; t < kRequestTries; ++t) {
            if (Try(link, address, size, destination, raw)) {
                return RequestStatus::Done;
            }
        }
        if (box == TimeoutBox::None) {
            return RequestStatus::Cancelled;
        }
        switch (AskTimeout(link, address, box)) {
        case PromptButton::Retry:
            // Leaves only the switch, so the outer loop starts another full round of tries.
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
    // The outgoing buffer holds a data set of at most 270 bytes.
    const int fits = static_cast<int>(kOutputBufferSize) - SysExMessage::kDataOverhead;
    // A negative length sends no data bytes; anything beyond the limit is cut off.
    Send(link, SysExMessage::kDT1, address, data, std::clamp(length, 0, fits));
    return 0;
}

int SendRuns(const MidiLink& link, SynthAddress base, const std::uint8_t* record,
             std::span<const ByteRun> runs) {
    for (const ByteRun& run : runs) {
        // The offset applies to both sides: a run at 16 of length 4 sends record[16] to record[19]
        // to the address 16 past base.
        SendData(link, OffsetAddress(base, static_cast<std::uint32_t>(run.offset)),
                 record + run.offset, run.length);
    }
    return 0;
}

} // namespace varnock
