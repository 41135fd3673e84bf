/*
 * Opens, closes and feeds the input and output ports of a MidiLink, asking the user whether to
 * retry when a device does not open or a send fails. On input one buffer circulates: OpenInput
 * queues it and RecycleInput queues it again once its message is used. On output SendLong owns the
 * message until the system releases it; if the wait runs out, the message is parked in the port's
 * unreleased list, to be freed by a later send or by CloseOutput.
 */
#include "core/midi/MidiLink.h"

#include <cstdio>
#include <string>

#include "core/midi/Clock.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/Prompter.h"
#include "core/porthub/PortHub.h"

namespace varnock {

namespace {

std::string FormatOpenError(const char* form, const std::string& device, int code) {
    char text[320];
    // A text longer than 319 characters is cut, not overrun.
    std::snprintf(text, sizeof text, form, device.c_str(), code);
    return text;
}

PromptButton AskRetryCancel(Prompter& prompter, std::string text, void* owner,
                            std::string detail = {}) {
    Prompt prompt;
    prompt.text = std::move(text);
    prompt.detail = std::move(detail);
    prompt.caption = kProgramCaption;
    prompt.icon = PromptIcon::Exclamation;
    prompt.buttons = PromptButtons::RetryCancel;
    prompt.defaultButton = PromptButton::Retry;
    prompt.owner = owner;
    return prompter.Show(prompt);
}

// Tries open until it succeeds or the user cancels; true when open.
template <typename Open, typename Name>
bool OpenWithRetry(MidiSystem& system, Prompter& prompter, void* owner, const char* form, Open open,
                   Name name) {
    for (;;) {
        const int code = open();
        if (code == MidiError::kNoError) {
            return true;
        }
        // Fetched right after the failed open, before the name lookup makes another call on the
        // system.
        std::string reason = system.OpenFailure();
        std::string device;
        name(device);
        if (AskRetryCancel(prompter, FormatOpenError(form, device, code), owner,
                           std::move(reason)) != PromptButton::Retry) {
            return false;
        }
    }
}

void ReleaseFinished(MidiSystem& system, MidiOutPort& port) {
    // Messages the system does not release yet stay in the list, since it may still be using their
    // bytes.
    std::erase_if(port.unreleased, [&](const std::unique_ptr<OutputMessage>& message) {
        return system.ReleaseLong(port.handle, &message->header) == MidiError::kNoError;
    });
}

} // namespace

int OpenMidiPorts(MidiLink& link, void* owner) {
    MidiSystem& system = link.system;
    const bool inOpen = OpenWithRetry(
        system, link.prompter, owner, kCannotOpenInText,
        [&] { return OpenInput(system, link.inPort, link.inDevice); },
        [&](std::string& name) { system.InputName(link.inDevice, name); });
    // Output is tried once input is open. If the user then gives up on the output, the result is 1
    // but the input port stays open.
    return inOpen ? OpenMidiOutput(link, owner) : 1;
}

int OpenMidiOutput(MidiLink& link, void* owner) {
    MidiSystem& system = link.system;
    const bool outOpen = OpenWithRetry(
        system, link.prompter, owner, kCannotOpenOutText,
        [&] { return OpenOutput(system, link.outPort, link.outDevice); },
        [&](std::string& name) { system.OutputName(link.outDevice, name); });
    return outOpen ? 0 : 1;
}

int OpenInput(MidiSystem& system, MidiInPort& port, int device) {
    if (port.open) {
        CloseInput(system, port);
    }
    MidiHandle handle = kNoHandle;
    // The port's address travels as the callback instance, so the port must stay where it is while
    // the device is open.
    const int code =
        system.OpenInput(handle, device, &MIDIINCALLBACK, reinterpret_cast<std::uintptr_t>(&port));
    if (code != MidiError::kNoError) {
        return code;
    }
    port.handle = handle;
    // Cleared before the buffer is queued and input started, because from then on the callback may
    // set these fields.
    port.shortArrived.store(0, std::memory_order_relaxed);
    port.longArrived.store(0, std::memory_order_relaxed);
    port.shortMessage.store(0, std::memory_order_relaxed);
    port.bufferHeader.store(nullptr, std::memory_order_relaxed);
    port.buffer = std::make_unique<InputBuffer>();
    port.buffer->header.data = port.buffer->data.data();
    port.buffer->header.bufferLength = kInputBufferSize;
    // An open device that never gets its buffer would report success and
    // then time out on every request; say so instead.
    int started = system.AddInputBuffer(handle, &port.buffer->header);
    if (started == MidiError::kNoError) {
        started = system.StartInput(handle);
    }
    if (started != MidiError::kNoError) {
        // Undoes the open in full. The device is closed before the buffer is freed, and open was
        // never set, so a later CloseInput does nothing.
        system.CloseInput(handle);
        port.handle = kNoHandle;
        port.buffer.reset();
        return started;
    }
    port.open = 1;
    return 0;
}

int CloseInput(MidiSystem& system, MidiInPort& port) {
    if (!port.open) {
        return 0;
    }
    // Stop and reset come before the close, and the buffer is freed last, when the driver can no
    // longer write into it.
    system.StopInput(port.handle);
    system.ResetInput(port.handle);
    system.CloseInput(port.handle);
    port.handle = kNoHandle;
    port.open = 0;
    port.shortArrived.store(0, std::memory_order_relaxed);
    port.longArrived.store(0, std::memory_order_relaxed);
    port.bufferHeader.store(nullptr, std::memory_order_relaxed);
    port.buffer.reset();
    return 0;
}

int RecycleInput(const MidiLink& link, MidiHeader* header) {
    MidiInPort& port = link.inPort;
    // Clear first: once the buffer is back the driver may fill it at once,
    // and clearing afterwards would lose that message and the buffer with it.
    port.shortArrived.store(0, std::memory_order_relaxed);
    port.longArrived.store(0, std::memory_order_release);
    link.system.AddInputBuffer(port.handle, header);
    return 0;
}

int OpenOutput(MidiSystem& system, MidiOutPort& port, int device) {
    if (port.open) {
        CloseOutput(system, port);
    }
    MidiHandle handle = kNoHandle;
    const int code = system.OpenOutput(handle, device, &MIDIOUTCALLBACK,
                                       reinterpret_cast<std::uintptr_t>(&port));
    if (code != MidiError::kNoError) {
        return code;
    }
    port.handle = handle;
    port.open = 1;
    return 0;
}

int CloseOutput(MidiSystem& system, MidiOutPort& port) {
    if (!port.open) {
        return 0;
    }
    system.ResetOutput(port.handle);
    system.CloseOutput(port.handle);
    port.unreleased.clear(); // a closed device holds nothing any more
    port.handle = kNoHandle;
    port.open = 0;
    return 0;
}

std::unique_ptr<OutputMessage> AllocateOutputMessage() {
    auto message = std::make_unique<OutputMessage>();
    // The header points into its own heap object, so moving the unique_ptr around does not break
    // the pointer.
    message->header.data = message->data.data();
    return message;
}

int SendLong(const MidiLink& link, std::unique_ptr<OutputMessage> message) {
    MidiSystem& system = link.system;
    MidiOutPort& port = link.outPort;
    // Each send first frees what earlier sends had to park, which keeps the list from growing
    // without need.
    ReleaseFinished(system, port);

    for (;;) {
        const int code = system.SendLong(port.handle, &message->header);
        if (code == MidiError::kNoError) {
            break;
        }
        char text[64];
        std::snprintf(text, sizeof text, kSendErrorText, code);
        if (AskRetryCancel(link.prompter, text, nullptr) != PromptButton::Retry) {
            return 0; // dropped; the sender is not told
        }
    }

    Clock& clock = link.clock;
    // The sum may wrap, which TickReached allows for: 0xFFFFFFF0 plus a wait of 0x20 gives 0x10,
    // and at tick 0x08 the difference is -8, so the deadline has not been reached.
    const std::uint32_t deadline = clock.Milliseconds() + kSendWaitLimitMs;
    clock.BeginWait();
    // Tried once before the loop, so a message that is already finished costs no pause.
    int code = system.ReleaseLong(port.handle, &message->header);
    while (code == MidiError::kStillPlaying && !TickReached(clock.Milliseconds(), deadline)) {
        clock.Pause();
        code = system.ReleaseLong(port.handle, &message->header);
    }
    // Any code but success parks the message, not just a time-out: freeing it here could pull the
    // bytes away from a driver still sending them. The code goes back to the caller.
    if (code != MidiError::kNoError) {
        port.unreleased.push_back(std::move(message));
    }
    return code;
}

int WaitPlayed(const MidiLink& link) {
    return link.system.WaitPlayed(link.outPort.handle);
}

int SendShort(const MidiLink& link, std::uint32_t message) {
    // The message travels in the integer itself, so there is no buffer to keep or release, and an
    // error goes back to the caller without a retry box.
    return link.system.SendShort(link.outPort.handle, message);
}

} // namespace varnock
