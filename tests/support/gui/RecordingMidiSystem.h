#pragma once

#include <functional>
#include <vector>

#include "core/midi/ForwardingMidiSystem.h"
#include "tests/support/FakeMidiSystem.h"

namespace varnock::testsupport {

// Passes everything on to the MIDI system behind it and keeps a copy of
// every long message the program hands over, in order.
class RecordingMidiSystem : public ForwardingMidiSystem {
  public:
    explicit RecordingMidiSystem(MidiSystem& inner) : ForwardingMidiSystem(inner) {}

    // Runs for each long message before the system behind sees it.
    std::function<void(const Bytes&)> onLongSent;
    std::vector<Bytes> longSent;
    // Every channel message, packed status | data1 << 8 | data2 << 16.
    std::vector<std::uint32_t> shortSent;

    int SendLong(MidiHandle handle, MidiHeader* header) override {
        Bytes message(header->data, header->data + header->bufferLength);
        if (onLongSent) {
            onLongSent(message);
        }
        longSent.push_back(std::move(message));
        return inner_.SendLong(handle, header);
    }
    int SendShort(MidiHandle handle, std::uint32_t message) override {
        shortSent.push_back(message);
        return inner_.SendShort(handle, message);
    }
};

} // namespace varnock::testsupport
