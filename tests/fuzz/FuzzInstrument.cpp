// Arbitrary MIDI into the virtual D-10: it must never crash, never answer
// with a malformed or wrong data set, and never change memory a message
// does not address. The same bytes also go through the state file reader.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/instrument/ExclusiveFrame.h"
#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualD10.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

using Image = std::array<std::vector<std::uint8_t>, kInstrumentAreaCount>;

// The preset areas are left out: they are compared with the factory's once a run.
Image Copy(const InstrumentMemory& memory) {
    Image image;
    for (const AreaLayout& layout : kInstrumentAreas) {
        if (layout.readOnly)
            continue;
        const auto bytes = memory.Bytes(layout.area);
        image[static_cast<int>(layout.area)].assign(bytes.begin(), bytes.end());
    }
    return image;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// What a message may change: whole areas, plus one byte range of one area.
struct Allowed {
    std::array<bool, kInstrumentAreaCount> areas{};
    InstrumentArea rangeArea = InstrumentArea::System;
    int rangeFirst = 0;
    int rangeEnd = 0; // empty range by default

    void Area(InstrumentArea area) { areas[static_cast<int>(area)] = true; }
};

Allowed AllowedChanges(const VirtualD10& synth, std::span<const std::uint8_t> message) {
    Allowed allowed;
    if (!message.empty() && (message[0] & 0xF0) == 0xC0) {
        allowed.Area(InstrumentArea::TimbreTemp);
        allowed.Area(InstrumentArea::PatchTemp);
        allowed.Area(InstrumentArea::ToneTemp);
        return allowed;
    }
    const auto frame = ExclusiveFrame::Parse(message);
    if (!frame || frame->deviceId != synth.DeviceId() || frame->command != SysExMessage::kDT1)
        return allowed;
    if (frame->address >= kWriteRequestTone) {
        allowed.Area(InstrumentArea::ToneMemory);
        allowed.Area(InstrumentArea::TimbreMemory);
        allowed.Area(InstrumentArea::PatchMemory);
        return allowed;
    }
    allowed.Area(InstrumentArea::ToneTemp); // a tone reference loads a tone
    if (const auto location = synth.Memory().Locate(frame->address)) {
        allowed.rangeArea = location->area;
        allowed.rangeFirst = location->offset;
        allowed.rangeEnd = location->offset + static_cast<int>(frame->body.size());
    }
    return allowed;
}

void CheckChanges(const Image& before, const Image& after, const Allowed& allowed) {
    for (const AreaLayout& layout : kInstrumentAreas) {
        const int area = static_cast<int>(layout.area);
        Check(before[area].size() == after[area].size());
        if (allowed.areas[area] || before[area] == after[area])
            continue;
        for (std::size_t i = 0; i < before[area].size(); ++i) {
            const bool inRange = layout.area == allowed.rangeArea &&
                                 static_cast<int>(i) >= allowed.rangeFirst &&
                                 static_cast<int>(i) < allowed.rangeEnd;
            Check(!layout.readOnly && (inRange || before[area][i] == after[area][i]));
        }
    }
}

void CheckReply(const VirtualD10& synth, const VirtualD10::Message& reply) {
    const auto frame = ExclusiveFrame::Parse(reply);
    Check(frame && frame->command == SysExMessage::kDT1 && frame->deviceId == synth.DeviceId());
    Check(frame->body.size() <= static_cast<std::size_t>(VirtualD10::kMaxDataPerMessage));
    const auto stored = synth.Memory().Range(frame->address, static_cast<int>(frame->body.size()));
    Check(std::equal(stored.begin(), stored.end(), frame->body.begin(), frame->body.end()));
}

// The bytes as a cable carries them: each message runs from a status byte to
// the next one, 0xF7 included.
std::vector<std::span<const std::uint8_t>> Messages(std::span<const std::uint8_t> bytes) {
    std::vector<std::span<const std::uint8_t>> messages;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= bytes.size(); ++i) {
        const bool ends =
            i == bytes.size() || bytes[i - 1] == 0xF7 || ((bytes[i] & 0x80) && bytes[i] != 0xF7);
        if (ends) {
            messages.push_back(bytes.subspan(start, i - start));
            start = i;
        }
    }
    return messages;
}

// Random bytes rarely carry a right checksum; with this bit of the first
// byte set, every exclusive message gets one, so the fuzzer reaches what
// lies behind it.
constexpr std::uint8_t kRepairChecksums = 4;

void RepairChecksum(std::vector<std::uint8_t>& message) {
    using namespace SysExMessage;
    if (message.size() < static_cast<std::size_t>(kDataOverhead) || message.front() != kStart ||
        message.back() != kEnd)
        return;
    unsigned sum = 0;
    for (std::size_t i = kAddressOffset; i + 2 < message.size(); ++i)
        sum += message[i];
    message[message.size() - 2] = static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

// Factory generation is slow under the sanitizers; each variant is built once.
const VirtualD10& Prototype(std::uint8_t selector) {
    static const std::array<VirtualD10, 4> prototypes = [] {
        std::array<VirtualD10Options, 4> options;
        for (int i = 0; i < 4; ++i) {
            options[i].mode = i & 1 ? SynthMode::Performance : SynthMode::MultiTimbral;
            options[i].patchAreaPresent = !(i & 2);
        }
        return std::array<VirtualD10, 4>{VirtualD10(options[0]), VirtualD10(options[1]),
                                         VirtualD10(options[2]), VirtualD10(options[3])};
    }();
    return prototypes[selector & 3];
}

} // namespace
} // namespace varnock

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock;
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    VirtualD10 synth = Prototype(data[0]);
    for (const auto original : Messages(bytes)) {
        std::vector<std::uint8_t> message(original.begin(), original.end());
        if (data[0] & kRepairChecksums)
            RepairChecksum(message);
        const Image before = Copy(synth.Memory());
        for (const VirtualD10::Message& reply : synth.Receive(message))
            CheckReply(synth, reply);
        CheckChanges(before, Copy(synth.Memory()), AllowedChanges(synth, message));
    }

    VirtualD10 loaded = Prototype(data[0]);
    DecodeState(loaded, bytes);

    const InstrumentMemory& factory = Prototype(data[0]).Memory();
    for (const AreaLayout& layout : kInstrumentAreas) {
        if (!layout.readOnly)
            continue;
        const auto expected = factory.Bytes(layout.area);
        for (const VirtualD10* d10 : {&synth, &loaded}) {
            const auto held = d10->Memory().Bytes(layout.area);
            Check(std::equal(held.begin(), held.end(), expected.begin(), expected.end()));
        }
    }
    return 0;
}
