/*
 * Sits between the program and another MidiSystem. Sends are recorded and then forwarded, while
 * inputs are opened with TapCallback, whose instance data is an InputTap leading back to the
 * monitor and the program's callback. Both directions end in Record, which adds the time and
 * pushes to the ring. The result of the push is ignored, so a full ring loses the monitor's copy
 * but does not hold up the traffic.
 */
#include "core/monitor/MonitorMidiSystem.h"

#include <array>

#include "core/midi/Clock.h"
#include "core/midi/MidiStreamParser.h"
#include "core/monitor/MessageRing.h"

namespace varnock {

MonitorMidiSystem::MonitorMidiSystem(MidiSystem& inner, Clock& clock, MessageRing& ring)
    : ForwardingMidiSystem(inner), clock_(clock), ring_(ring) {}

int MonitorMidiSystem::OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                                 std::uintptr_t instance) {
    // Each tap has its own allocation, so the address given to the driver stays valid when taps_
    // grows. It exists before the open, in case the callback runs during it.
    taps_.push_back(std::make_unique<InputTap>(InputTap{this, callback, instance}));
    return inner_.OpenInput(handle, device, &TapCallback,
                            reinterpret_cast<std::uintptr_t>(taps_.back().get()));
}

int MonitorMidiSystem::SendLong(MidiHandle handle, MidiHeader* header) {
    Record(MessageDirection::Out, {header->data, header->bufferLength});
    return inner_.SendLong(handle, header);
}

int MonitorMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    RecordShort(MessageDirection::Out, message);
    return inner_.SendShort(handle, message);
}

void MonitorMidiSystem::TapCallback(MidiHandle handle, std::uint32_t message,
                                    std::uintptr_t instance, std::uintptr_t param1,
                                    std::uintptr_t param2) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the instance data is the tap's address.
    const InputTap& tap = *reinterpret_cast<const InputTap*>(instance);
    if (message == kMimLongData) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands the buffer header's address.
        const MidiHeader& header = *reinterpret_cast<const MidiHeader*>(param1);
        // Copied before the program's callback runs, since that may reuse the buffer. Input counts
        // bytesRecorded, whereas SendLong counts bufferLength.
        tap.monitor->Record(MessageDirection::In, {header.data, header.bytesRecorded});
    } else if (message == kMimLongUnbuffered) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the driver hands the bytes' address.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(param1);
        tap.monitor->Record(MessageDirection::In, {bytes, param2});
    } else if (message == kMimData) {
        tap.monitor->RecordShort(MessageDirection::In, static_cast<std::uint32_t>(param1));
    }
    // Other messages, such as open and close, are forwarded too, with the program's own instance
    // value restored.
    if (tap.callback) {
        tap.callback(handle, message, tap.instance, param1, param2);
    }
}

void MonitorMidiSystem::Record(MessageDirection direction, std::span<const std::uint8_t> bytes) {
    if (!recording_.load(std::memory_order_relaxed)) {
        return;
    }
    ring_.Push(direction, clock_.Milliseconds(), bytes);
}

void MonitorMidiSystem::RecordShort(MessageDirection direction, std::uint32_t packed) {
    // The status is in the lowest byte: 0x403C90 unpacks to 90 3C 40.
    const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(packed),
                                            static_cast<std::uint8_t>(packed >> 8),
                                            static_cast<std::uint8_t>(packed >> 16)};
    const int length = ShortMessageLength(bytes[0]);
    // Cuts the unused bytes, so a program change keeps two. Where no length is known, the status
    // byte goes out alone.
    Record(direction, std::span(bytes).first(length > 0 ? static_cast<std::size_t>(length) : 1));
}

} // namespace varnock
