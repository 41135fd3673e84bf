/*
 * Opens and closes the link's two ports and sends through the output. Opening runs in a retry
 * loop: the device is looked up by name, the old port is closed, the system opens the new one, and
 * a failure asks the user, whose Retry lists the devices again before the next round. The input is
 * opened before the output. SendLong also asks the user on failure, while SendShort just returns
 * the code.
 */
#include "core/midi/MidiLink.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/midi/MidiStatus.h"
#include "core/midi/MidiStreamParser.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/Prompter.h"

namespace varnock {

namespace {

std::string FormatOpenError(const char* form, const std::string& device, int code) {
    char text[320];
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

// Tries open until it succeeds or the user cancels, listing the devices
// again before each retry; true when open. open gives the code and the
// system's reason, name the device's name.
template <typename Open, typename Name>
bool OpenWithRetry(MidiSystem& system, Prompter& prompter, void* owner, const char* form, Open open,
                   Name name) {
    // Each round starts with an empty reason, so the box can't show words left from an earlier
    // failure. The name is fetched after open has updated the device index and before Refresh,
    // while index and list still belong together.
    for (;;) {
        std::string reason;
        const int code = open(reason);
        if (code == MidiError::kNoError) {
            return true;
        }
        std::string device;
        name(device);
        if (AskRetryCancel(prompter, FormatOpenError(form, device, code), owner,
                           std::move(reason)) != PromptButton::Retry) {
            return false;
        }
        system.Refresh();
    }
}

// The listed name of device, or the name wanted when none is listed.
void NameOrWanted(const std::vector<std::string>& names, int device, const std::string& wanted,
                  std::string& name) {
    name = device >= 0 && device < static_cast<int>(names.size()) ? names[device] : wanted;
}

std::uint16_t Located(std::uint16_t stored, const std::string& name,
                      const std::vector<std::string>& names) {
    return static_cast<std::uint16_t>(LocateDevice(stored, name, names));
}

// The port of opened, or its code and reason.
template <typename Record, typename Port>
int Keep(Record& port, OpenedPort<Port> opened, std::string* reason) {
    // A missing port counts as failure even when its code says no error: kError is returned
    // instead, since OpenWithRetry would take kNoError for an open device.
    if (!opened.port) {
        if (reason != nullptr) {
            *reason = std::move(opened.reason);
        }
        return opened.code != MidiError::kNoError ? opened.code : MidiError::kError;
    }
    port.device = std::move(opened.port);
    port.open = 1;
    return MidiError::kNoError;
}

} // namespace

int LocateDevice(int stored, const std::string& name, const std::vector<std::string>& names) {
    if (name.empty()) {
        return stored;
    }
    // The stored index is tried before the search, so of two devices with the same name the chosen
    // one is kept. With stored 1, name "B" and the list "B", "A", entry 1 doesn't match and the
    // search gives 0. An index out of range is never used to read the list.
    if (stored >= 0 && stored < static_cast<int>(names.size()) && names[stored] == name) {
        return stored;
    }
    const auto moved = std::find(names.begin(), names.end(), name);
    return moved != names.end() ? static_cast<int>(moved - names.begin()) : stored;
}

int OpenMidiPorts(MidiLink& link, void* owner) {
    MidiSystem& system = link.system;
    const bool inOpen = OpenWithRetry(
        system, link.prompter, owner, kCannotOpenInText,
        [&](std::string& reason) {
            // The index found is written back to the link, so the error box names the device that
            // was really tried.
            link.inDevice = Located(link.inDevice, link.inName, system.Inputs());
            return OpenInput(system, link.inPort, link.inDevice, &reason);
        },
        [&](std::string& name) {
            NameOrWanted(system.Inputs(), link.inDevice, link.inName, name);
        });
    // When the input is given up the output isn't tried; when the output is given up the input
    // stays open.
    return inOpen ? OpenMidiOutput(link, owner) : 1;
}

int OpenMidiOutput(MidiLink& link, void* owner) {
    MidiSystem& system = link.system;
    const bool outOpen = OpenWithRetry(
        system, link.prompter, owner, kCannotOpenOutText,
        [&](std::string& reason) {
            link.outDevice = Located(link.outDevice, link.outName, system.Outputs());
            return OpenOutput(system, link.outPort, link.outDevice, &reason);
        },
        [&](std::string& name) {
            NameOrWanted(system.Outputs(), link.outDevice, link.outName, name);
        });
    return outOpen ? 0 : 1;
}

int OpenInput(MidiSystem& system, MidiInPort& port, int device, std::string* reason) {
    // The old device is released before the new one is requested, as both may be the same one. A
    // failed open therefore leaves the port closed, not on its former device.
    CloseInput(system, port);
    return Keep(port, system.OpenInput(device, port), reason);
}

int CloseInput(MidiSystem&, MidiInPort& port) {
    port.device.reset(); // no message arrives once it is gone
    port.open = 0;
    // Emptied only after the device is gone, otherwise its thread could still add a message that
    // the next opening would find.
    port.DropWaiting();
    return 0;
}

int OpenOutput(MidiSystem& system, MidiOutPort& port, int device, std::string* reason) {
    CloseOutput(system, port);
    return Keep(port, system.OpenOutput(device), reason);
}

int CloseOutput(MidiSystem&, MidiOutPort& port) {
    port.device.reset();
    port.open = 0;
    return 0;
}

void SendLong(const MidiLink& link, std::span<const std::uint8_t> message) {
    MidiOutput* output = link.outPort.device.get();
    for (;;) {
        // Without an open device the send counts as refused with kInvalidHandle, so the user gets
        // the same box.
        const int code = output ? output->Send(message) : MidiError::kInvalidHandle;
        if (code == MidiError::kNoError) {
            return;
        }
        char text[64];
        std::snprintf(text, sizeof text, kSendErrorText, code);
        if (AskRetryCancel(link.prompter, text, nullptr) != PromptButton::Retry) {
            return; // dropped; the sender is not told
        }
    }
}

void WaitPlayed(const MidiLink& link) {
    if (link.outPort.device) {
        link.outPort.device->WaitPlayed();
    }
}

int SendShort(const MidiLink& link, std::uint32_t message) {
    const auto status = static_cast<std::uint8_t>(message);
    // Realtime statuses are sorted out first and go as one byte; for the others a length of 0
    // means the message can't be sent.
    const int length = IsRealtime(status) ? 1 : ShortMessageLength(status);
    if (length == 0) {
        return MidiError::kInvalidParam;
    }
    if (!link.outPort.device) {
        return MidiError::kInvalidHandle;
    }
    // Data bytes are masked to 7 bits, since a set top bit would read as a new status: 0x00C07F90
    // goes out as 90 7F 40.
    const std::array<std::uint8_t, 3> bytes{status,
                                            static_cast<std::uint8_t>((message >> 8) & 0x7F),
                                            static_cast<std::uint8_t>((message >> 16) & 0x7F)};
    return link.outPort.device->Send(std::span(bytes).first(static_cast<std::size_t>(length)));
}

} // namespace varnock
