#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The port records and the driver-facing types. The callback library sees
// nothing but this header, so it stays free of everything else in the program.

namespace varnock {

using MidiHandle = std::uintptr_t;
constexpr MidiHandle kNoHandle = 0;

// Messages a MIDI system hands to an input or output callback.
constexpr std::uint32_t kMimOpen = 0x3C1;
constexpr std::uint32_t kMimClose = 0x3C2;
constexpr std::uint32_t kMimData = 0x3C3;
constexpr std::uint32_t kMimLongData = 0x3C4;
constexpr std::uint32_t kMimError = 0x3C5;
constexpr std::uint32_t kMimLongError = 0x3C6;
constexpr std::uint32_t kMomOpen = 0x3C7;
constexpr std::uint32_t kMomClose = 0x3C8;
constexpr std::uint32_t kMomDone = 0x3C9;
// An exclusive input message that found no buffer and is lost: param1 its
// bytes, param2 its length, both valid during the call only. For taps that
// watch the traffic; the program's own callbacks pass it by.
constexpr std::uint32_t kMimLongUnbuffered = 0x3D0;

// The callback form of the MIDI system: device handle, message, instance
// data, two parameters. Runs on the driver's thread.
using MidiCallback = void (*)(MidiHandle handle, std::uint32_t message, std::uintptr_t instance,
                              std::uintptr_t param1, std::uintptr_t param2);

// One exclusive buffer handed between program and driver.
constexpr std::uint32_t kHeaderDone = 0x01;
constexpr std::uint32_t kHeaderInQueue = 0x04;

struct MidiHeader {
    std::uint8_t* data = nullptr;
    std::uint32_t bufferLength = 0;
    std::uint32_t bytesRecorded = 0; // input: bytes the driver wrote
    std::uint32_t flags = 0;
};

constexpr std::uint32_t kInputBufferSize = 256;

struct InputBuffer {
    MidiHeader header;
    std::array<std::uint8_t, kInputBufferSize> data{};
};

// The input port record. Its address is the input callback's instance data,
// so it must not move while the device is open. The callback runs on the
// driver's thread and writes only the atomics: it stores with release, the
// polling side loads longArrived with acquire before it reads bufferHeader.
struct MidiInPort {
    MidiInPort() = default;
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    MidiHandle handle = kNoHandle;
    std::uint16_t open = 0;
    std::atomic<std::uint16_t> shortArrived{0};
    std::atomic<std::uint16_t> longArrived{0};
    std::atomic<std::uint32_t> shortMessage{0};
    std::atomic<MidiHeader*> bufferHeader{nullptr};
    std::unique_ptr<InputBuffer> buffer; // the one input buffer, while open
};

constexpr std::uint32_t kOutputBufferSize = 280;

// One outgoing exclusive message: its own header and buffer.
struct OutputMessage {
    MidiHeader header;
    std::array<std::uint8_t, kOutputBufferSize> data{};
};

struct MidiOutPort {
    MidiOutPort() = default;
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    MidiHandle handle = kNoHandle;
    std::uint16_t open = 0;
    // Messages the driver did not let go of in time; freed once it has.
    std::vector<std::unique_ptr<OutputMessage>> unreleased;
};

// The program's two port records, owned by the application for the whole run.
struct MidiPorts {
    MidiInPort in;
    MidiOutPort out;
};

} // namespace varnock
