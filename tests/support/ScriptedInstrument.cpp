/*
 * Plays the instrument's side of the exclusive message exchange on the fake MIDI system. Each long
 * message sent is checked against the header and device number, then taken as a request or as
 * data. Requests and data sets are logged first, and only then does the script or the mode decide
 * what comes of them. Data written lands in the same flat memory that later answers are read from,
 * so a test can fill it, let the link read it, and look at what was written back.
 */
#include "tests/support/ScriptedInstrument.h"

#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"

namespace varnock::testsupport {

namespace {

constexpr std::size_t kAddressSpace = 128u * 128u * 128u;

// The size is three 7-bit bytes, highest first: 00 01 00 gives 128.
int RequestSize(const Bytes& m) {
    const int at = SysExMessage::kBodyOffset;
    return m[at] << 14 | m[at + 1] << 7 | m[at + 2];
}

bool InTimbreTempArea(SynthAddress address) {
    const std::uint32_t linear = LinearAddress(address);
    const std::uint32_t start = LinearAddress(kTimbreTempStart);
    return linear >= start && linear < start + kTimbreTempRecordSize * kPartCount;
}

} // namespace

SynthAddress MessageAddress(const Bytes& message) {
    const int at = SysExMessage::kAddressOffset;
    return static_cast<SynthAddress>(message[at]) << 16 |
           static_cast<SynthAddress>(message[at + 1]) << 8 | message[at + 2];
}

ScriptedInstrument::ScriptedInstrument(FakeMidiSystem& midi, FakeClock& clock,
                                       std::uint8_t deviceId)
    : midi_(midi), clock_(clock), deviceId_(deviceId), memory_(kAddressSpace) {
    // The handler holds this object's address, so the instrument has to live as long as messages
    // are sent through midi_.
    midi_.onLongSent = [this](const Bytes& message) { Heard(message); };
}

std::uint8_t& ScriptedInstrument::At(SynthAddress address) {
    return memory_[LinearAddress(address) % kAddressSpace];
}

void ScriptedInstrument::Fill(SynthAddress address, const Bytes& bytes) {
    const std::uint32_t start = LinearAddress(address);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        memory_[(start + i) % kAddressSpace] = bytes[i];
    }
}

Bytes ScriptedInstrument::Read(SynthAddress address, int size) const {
    const std::uint32_t start = LinearAddress(address);
    Bytes bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        bytes[i] = memory_[(start + i) % kAddressSpace];
    }
    return bytes;
}

void ScriptedInstrument::Heard(const Bytes& m) {
    using namespace SysExMessage;
    // The length is tested first because the header bytes are then read at fixed offsets.
    if (m.size() < static_cast<std::size_t>(kDataOverhead) || m[0] != kStart ||
        m[kManufacturerOffset] != kRolandId || m[kDeviceOffset] != deviceId_ ||
        m[kModelOffset] != ModelId) {
        return;
    }
    const SynthAddress address = MessageAddress(m);
    if (m[kCommandOffset] == kRQ1 && m.size() >= static_cast<std::size_t>(kRequestLength)) {
        // Logged before answering, so a request that is left unanswered still shows up in
        // Requests().
        requests_.emplace_back(address, RequestSize(m));
        AnswerRequest(address, RequestSize(m));
    } else if (m[kCommandOffset] == kDT1) {
        TakeData(address, Bytes(m.begin() + kBodyOffset, m.end() - 2));
    }
}

void ScriptedInstrument::AnswerRequest(SynthAddress address, int size) {
    // A rule replaces the default whole; nothing is merged. An address given a rule through For()
    // therefore still answers after SwitchOff(), unless its own rule is silent. The reference
    // matters too: the countdown below has to last from one request to the next.
    const auto rule = rules_.find(address);
    Answer& answer = rule != rules_.end() ? rule->second : default_;
    if (answer.silent) {
        return;
    }
    if (answer.ignoreFirst > 0) {
        --answer.ignoreFirst;
        return;
    }
    const std::uint8_t device =
        answer.deviceId >= 0 ? static_cast<std::uint8_t>(answer.deviceId) : deviceId_;
    const int count = answer.dataBytes >= 0 ? answer.dataBytes : size;
    const Bytes data = Read(address, count);
    Bytes reply(data.size() + static_cast<std::size_t>(SysExMessage::kDataOverhead));
    // The buffer is made large enough for data and overhead, then cut to the length the encoder
    // returns, so the checksum is the last byte but one.
    reply.resize(static_cast<std::size_t>(
        EncodeMessage(device, reply.data(), data.data(), count, SysExMessage::kDT1, address)));
    if (answer.badChecksum) {
        std::uint8_t& checksum = reply[reply.size() - 2];
        // The mask keeps the wrong checksum a 7-bit byte: 0x7F becomes 0x00, not a status byte.
        checksum = (checksum + 1) & 0x7F;
    }
    Bytes burst;
    for (const Bytes& stray : answer.strayBefore) {
        burst.insert(burst.end(), stray.begin(), stray.end());
    }
    reply.insert(reply.begin(), burst.begin(), burst.end());
    for (int i = 0; i < answer.copies; ++i) {
        if (answer.delayMs == 0) {
            midi_.Deliver(reply);
        } else {
            midi_.DeliverAt(clock_.Milliseconds() + answer.delayMs, reply);
        }
    }
}

void ScriptedInstrument::TakeData(SynthAddress address, const Bytes& data) {
    dataSets_.emplace_back(address, data);
    // In Performance mode the write is dropped but stays in DataSets(), so a test can tell data
    // that was ignored from data that was not sent.
    if (mode_ == SynthMode::Performance && InTimbreTempArea(address)) {
        return;
    }
    Fill(address, data);
}

} // namespace varnock::testsupport
