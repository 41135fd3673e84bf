/*
 * Passes incoming MIDI from the system's callback to whoever polls the port record. The input
 * callback only stores the payload and raises a flag in the record, leaving all further handling
 * to the reader of the flags.
 */
#include "core/porthub/PortHub.h"

using varnock::MidiHeader;
using varnock::MidiInPort;

extern "C" {

void MIDIINCALLBACK(varnock::MidiHandle, std::uint32_t message, std::uintptr_t instance,
                    std::uintptr_t param1, std::uintptr_t) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the instance data is the port record's address.
    auto* port = reinterpret_cast<MidiInPort*>(instance);
    if (port == nullptr) {
        return;
    }
    switch (message) {
    case varnock::kMimData:
        port->shortMessage.store(static_cast<std::uint32_t>(param1), std::memory_order_release);
        // The flag is raised after the payload and with release order, so a reader that sees it
        // through an acquire load also sees the message stored before it.
        port->shortArrived.store(1, std::memory_order_release);
        break;
    case varnock::kMimLongData:
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands the buffer header's address.
        port->bufferHeader.store(reinterpret_cast<MidiHeader*>(param1), std::memory_order_release);
        port->longArrived.store(1, std::memory_order_release);
        break;
    default:
        break;
    }
}

void MIDIOUTCALLBACK(varnock::MidiHandle, std::uint32_t, std::uintptr_t, std::uintptr_t,
                     std::uintptr_t) {}

std::uint16_t GETPORTHUBVERSION() {
    return varnock::kPortHubVersion;
}

int WEP(int) {
    return 1;
}
}
