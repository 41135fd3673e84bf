#pragma once

#include <cstdint>

#include "core/porthub/MidiPorts.h"

// The callback library: the two MIDI callbacks the program hands to the MIDI
// system with the port records' addresses as instance data.

#if defined(_WIN32)
#define PORTHUB_EXPORT __declspec(dllexport)
#else
#define PORTHUB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// instance is the MidiInPort. kMimData stores param1 in shortMessage and sets
// shortArrived; kMimLongData stores param1 (the returned header) in
// bufferHeader and sets longArrived. Every other message is ignored.
PORTHUB_EXPORT void MIDIINCALLBACK(varnock::MidiHandle handle, std::uint32_t message,
                                   std::uintptr_t instance, std::uintptr_t param1,
                                   std::uintptr_t param2);
// Does nothing.
PORTHUB_EXPORT void MIDIOUTCALLBACK(varnock::MidiHandle handle, std::uint32_t message,
                                    std::uintptr_t instance, std::uintptr_t param1,
                                    std::uintptr_t param2);
// 0x0100, version 1.00.
PORTHUB_EXPORT std::uint16_t GETPORTHUBVERSION();
// Library exit procedure; returns 1.
PORTHUB_EXPORT int WEP(int exitType);
}

namespace varnock {
constexpr std::uint16_t kPortHubVersion = 0x0100;
}
