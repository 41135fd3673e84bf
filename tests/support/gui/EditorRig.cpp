/*
 * Brings up the virtual instrument behind the recording MIDI system and takes apart what the
 * program sends to it. Construction opens the ports and reads the whole image before a test runs.
 * After that, taking the sent messages empties the record, so each call gives just what is new.
 * Instrument bytes are read inside the device's With() call, after it has gone idle.
 */
#include "tests/support/gui/EditorRig.h"

#include <numeric>

#include "core/midi/MemoryTransfer.h"

namespace varnock::testsupport {

// A message that is too short or has another header gives an empty set. One with a bad checksum
// keeps its address and data but is not wellFormed.
DataSetSent ParseDataSet(const Bytes& m) {
    DataSetSent set;
    constexpr std::size_t kHeader = 8;
    if (m.size() < kHeader + 2 || m[0] != 0xF0 || m[1] != 0x41 || m[3] != 0x16 || m[4] != 0x12 ||
        m.back() != 0xF7) {
        return set;
    }
    set.address = static_cast<SynthAddress>(m[5] << 16 | m[6] << 8 | m[7]);
    set.data.assign(m.begin() + kHeader, m.end() - 2);
    // Address, data and checksum must add up to a multiple of 128: address 03 00 00 with data 05
    // sums to 8, so the checksum is 120.
    const unsigned sum = std::accumulate(m.begin() + 5, m.end() - 1, 0u);
    set.wellFormed = sum % 128 == 0;
    return set;
}

namespace {

VirtualMidiOptions Untimed(SynthMode mode) {
    VirtualMidiOptions options;
    options.instrument.mode = mode;
    options.timing.enabled = false;
    return options;
}

} // namespace

EditorRig::EditorRig(SynthMode mode) : instrument(Untimed(mode), clock) {
    if (OpenMidiPorts(link) != 0 ||
        ReadSynthMemory(link, memory, kReadAll, kAllTones) != TransferStatus::Done) {
        throw std::runtime_error("the virtual D-10 did not come up");
    }
    // The requests of the start-up read are dropped, so TakeSent() begins with the test's own
    // messages.
    midi.longSent.clear();
}

std::vector<Bytes> EditorRig::TakeSent() {
    std::vector<Bytes> sent;
    sent.swap(midi.longSent);
    return sent;
}

std::vector<DataSetSent> EditorRig::TakeDataSets() {
    std::vector<DataSetSent> sets;
    for (const Bytes& message : TakeSent()) {
        sets.push_back(ParseDataSet(message));
    }
    return sets;
}

std::uint8_t EditorRig::InstrumentByte(SynthAddress address) {
    instrument.Device().WaitIdle();
    return instrument.Device().With([address](VirtualD10& d10) {
        const auto where = d10.Memory().Locate(address);
        if (!where) {
            throw std::out_of_range("address outside the instrument");
        }
        return d10.Memory().Bytes(where->area)[where->offset];
    });
}

void EditorRig::SwitchInstrument(SynthMode mode) {
    instrument.Device().With([mode](VirtualD10& d10) { d10.SetMode(mode); });
}

} // namespace varnock::testsupport
