// Arbitrary bytes from the cable, in arbitrary pieces and at arbitrary
// times, through the input driver and the port record into RequestData.
// Nothing may overrun, and afterwards a proper answer must still get through.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/midi/SysExMessage.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"

namespace {

using namespace varnock;
using varnock::testsupport::Bytes;

class CancelAll : public Prompter {
  public:
    PromptButton Show(const Prompt&) override { return PromptButton::Cancel; }
};

constexpr SynthAddress kAsked = 0x040176;

Bytes Answer(int size) {
    Bytes data(static_cast<std::size_t>(size), 0x11);
    Bytes m(kOutputBufferSize);
    m.resize(static_cast<std::size_t>(
        EncodeMessage(kDefaultDeviceId, m.data(), data.data(), size, SysExMessage::kDT1, kAsked)));
    return m;
}

void CheckPort(MidiInPort& port) {
    if (!port.open || !port.device || port.Waiting() > kInputQueueLength)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    varnock::testsupport::FakeClock clock;
    varnock::testsupport::FakeMidiSystem midi(clock);
    CancelAll prompter;
    MidiPorts ports;
    MidiLink link(ports, midi, clock, prompter);
    if (OpenMidiPorts(link) != 0)
        __builtin_trap();

    const int requestSize = 1 + data[0] % 255;
    const bool raw = data[1] & 1;
    // Pieces of up to 127 bytes; a set top bit delays a piece by its length in ms.
    std::vector<Bytes> now;
    std::size_t at = 2;
    std::uint32_t tick = clock.Milliseconds();
    while (at < size) {
        const std::uint8_t head = data[at++];
        const std::size_t n = std::min<std::size_t>(head & 0x7F, size - at);
        Bytes piece(data + at, data + at + n);
        at += n;
        if (head & 0x80)
            midi.DeliverAt(tick += n, std::move(piece));
        else
            now.push_back(std::move(piece));
    }
    std::size_t next = 0;
    midi.onLongSent = [&](const Bytes&) {
        if (next < now.size())
            midi.Deliver(now[next++]);
    };

    std::vector<std::uint8_t> destination(static_cast<std::size_t>(requestSize) + (raw ? 10 : 0));
    for (int i = 0; i < 3; ++i) {
        RequestData(link, kAsked, requestSize, destination.data(), TimeoutBox::None, raw);
        CheckPort(ports.in);
    }

    // Once the cable is quiet, one request drops what is left, and after that
    // a proper answer must get through.
    if (clock.Milliseconds() <= tick)
        clock.Advance(tick - clock.Milliseconds() + 1);
    midi.onLongSent = nullptr;
    RequestData(link, kAsked, requestSize, destination.data(), TimeoutBox::None, raw);
    CheckPort(ports.in);

    const Bytes answer = Answer(requestSize > 246 ? 246 : requestSize);
    midi.onLongSent = [&](const Bytes&) { midi.Deliver(answer); };
    std::vector<std::uint8_t> tone(256);
    const int asked = static_cast<int>(answer.size()) - 10;
    if (RequestData(link, kAsked, asked, tone.data(), TimeoutBox::None, false) !=
        RequestStatus::Done)
        __builtin_trap();
    CheckPort(ports.in);
    CloseInput(midi, ports.in);
    CloseOutput(midi, ports.out);
    return 0;
}
