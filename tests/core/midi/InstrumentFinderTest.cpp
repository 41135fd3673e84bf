/*
 * Tests FindInstruments, which must tell which output and input lead to an instrument and what
 * device id it has. A hand-wired MIDI system stands in for the ports: a message sent on an output
 * goes to a responder, and its answers reach the receiver of the wired input before Send returns.
 * Responders wrap a virtual instrument, either as it is or with its answers altered. The tests
 * cover crossed cables, an input that will not open, many outputs sharing one input, and answers
 * that must be rejected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "core/instrument/VirtualD10.h"
#include "core/midi/Clock.h"
#include "core/midi/InstrumentFinder.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"

namespace varnock::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;
// What a device on the far side of an output answers to one message.
using Responder = std::function<std::vector<Bytes>(const Bytes& message)>;

// Wired answers arrive during Send itself, so a short wait loses none and keeps the tests quick
// where nothing answers.
constexpr std::uint32_t kShortWaitMs = 30;

// Devices wired by hand: what is sent on an output goes to the responder
// wired to it, whose answers arrive at once on the input it is wired to.
class WiredMidiSystem : public MidiSystem {
  public:
    struct Wire {
        Responder responder;
        int input = 0;
    };

    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    std::map<int, Wire> wires; // by output
    // Inputs listed here fail to open, with the given code and reason.
    std::map<int, OpenedPort<MidiInput>> inputRefusals;

    std::vector<std::string> Inputs() override { return inputNames; }
    std::vector<std::string> Outputs() override { return outputNames; }

    // A refusal returns before the receiver is registered, so a refused device does not count in
    // OpenInputs. Otherwise the receiver is held by plain pointer until the Input is destroyed,
    // and must live at least that long.
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override {
        if (auto refused = inputRefusals.find(device); refused != inputRefusals.end()) {
            return OpenedPort<MidiInput>::Failed(refused->second.code, refused->second.reason);
        }
        receivers_[device] = &receiver;
        return {std::make_unique<Input>(*this, device), MidiError::kNoError, {}};
    }
    OpenedPort<MidiOutput> OpenOutput(int device) override {
        return {std::make_unique<Output>(*this, device), MidiError::kNoError, {}};
    }
    int OpenInputs() const { return static_cast<int>(receivers_.size()); }

  private:
    class Input : public MidiInput {
      public:
        Input(WiredMidiSystem& system, int device) : system_(system), device_(device) {}
        // Closing is what unregisters the receiver, so OpenInputs falls back to 0 only when the
        // finder has released its ports. The system must outlive them.
        ~Input() override { system_.receivers_.erase(device_); }

      private:
        WiredMidiSystem& system_;
        int device_;
    };
    class Output : public MidiOutput {
      public:
        Output(WiredMidiSystem& system, int device) : system_(system), device_(device) {}
        MidiError::Code Send(std::span<const std::uint8_t> message) override {
            system_.Carry(device_, Bytes(message.begin(), message.end()));
            return MidiError::kNoError;
        }

      private:
        WiredMidiSystem& system_;
        int device_;
    };

    // Runs inside the sender's Send. A message on an unwired output vanishes, as do answers for an
    // input that is not open. The receiver is looked up again for each answer, so an input closed
    // while handling one gets no more.
    void Carry(int output, const Bytes& message) {
        const auto wire = wires.find(output);
        if (wire == wires.end()) {
            return;
        }
        for (const Bytes& answer : wire->second.responder(message)) {
            if (auto receiver = receivers_.find(wire->second.input); receiver != receivers_.end()) {
                receiver->second->Received(answer);
            }
        }
    }

    std::map<int, MidiReceiver*> receivers_;
};

Responder Instrument(std::uint8_t deviceId) {
    // std::function needs a copyable callable, and the shared pointer makes copies of the
    // responder talk to the same instrument and keeps it alive.
    auto instrument = std::make_shared<VirtualD10>(VirtualD10Options{.deviceId = deviceId});
    return [instrument](const Bytes& message) {
        std::vector<Bytes> answers;
        for (auto& answer : instrument->Receive(message)) {
            answers.emplace_back(answer.begin(), answer.end());
        }
        return answers;
    };
}

// The instrument's answer to each request, spoiled by spoil; nothing when
// spoil leaves it empty.
Responder Spoiled(const std::function<void(Bytes& answer, const Bytes& request)>& spoil) {
    Responder instrument = Instrument(kDefaultDeviceId);
    return [instrument, spoil](const Bytes& request) {
        std::vector<Bytes> answers = instrument(request);
        for (Bytes& answer : answers) {
            spoil(answer, request);
        }
        std::erase_if(answers, [](const Bytes& a) { return a.empty(); });
        return answers;
    };
}

// Recomputes the checksum over the address and data, leaving out the last two bytes, the checksum
// itself and the end byte. Sum and checksum together must be a multiple of 128: a sum of 200
// leaves 72 and gives 56. The outer remainder turns 128 into 0 when the sum is already a multiple,
// which keeps the result within seven bits.
void Resum(Bytes& message) {
    int sum = 0;
    for (std::size_t i = SysExMessage::kAddressOffset; i + 2 < message.size(); ++i) {
        sum += message[i];
    }
    message[message.size() - 2] = static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

TEST(InstrumentFinder, FindsEachInstrumentWithItsPortsAndDeviceId) {
    WiredMidiSystem system;
    system.inputNames = {"In A", "In B", "In Busy"};
    system.outputNames = {"Out A", "Out B", "Out Nowhere"};
    // The cables are crossed, output 0 to input 1 and output 1 to input 0, so pairing ports by
    // equal index would fail. The expected entries below read output, input, device id.
    system.wires[0] = {Instrument(16), 1};
    system.wires[1] = {Instrument(20), 0};
    system.inputRefusals[2] =
        OpenedPort<MidiInput>::Failed(MidiError::kAllocated, "Device or resource busy");
    SteadyClock clock;
    const FindResult result = FindInstruments(system, clock, kShortWaitMs);

    const std::vector<FoundInstrument> expected{{0, 1, 16}, {1, 0, 20}};
    EXPECT_EQ(result.found, expected);
    ASSERT_EQ(result.unopened.size(), 1u);
    EXPECT_TRUE(result.unopened[0].input);
    EXPECT_EQ(result.unopened[0].device, 2);
    EXPECT_EQ(result.unopened[0].name, "In Busy");
    EXPECT_EQ(result.unopened[0].code, MidiError::kAllocated);
    EXPECT_EQ(result.unopened[0].reason, "Device or resource busy");
    EXPECT_EQ(system.OpenInputs(), 0) << "every device it opened is closed again";
}

// Outputs beyond one round's distinct bytes still tell apart.
TEST(InstrumentFinder, ManyOutputsAreAskedInRounds) {
    WiredMidiSystem system;
    system.inputNames = {"In"};
    // With a single input for every output, the port an answer arrives on says nothing about who
    // was asked. The one instrument sits past the first kSystemAreaSize outputs, so a first round
    // alone cannot reach it.
    for (int o = 0; o < kSystemAreaSize + 3; ++o) {
        system.outputNames.push_back("Out " + std::to_string(o));
    }
    system.wires[kSystemAreaSize + 1] = {Instrument(31), 0};
    SteadyClock clock;
    const std::vector<FoundInstrument> expected{{kSystemAreaSize + 1, 0, 31}};
    EXPECT_EQ(FindInstruments(system, clock, kShortWaitMs).found, expected);
}

// What comes back must be the instrument's own answer to the byte asked.
TEST(InstrumentFinder, WrongOrForgedAnswersAreNoInstrument) {
    // Where address or data change, Resum makes the checksum right again, so the answer has to be
    // rejected for its content and not for its sum. Model, maker and device id come before the
    // summed bytes and need no such repair.
    const std::vector<std::pair<const char*, Responder>> cases{
        {"the request echoed, as a MIDI thru port does",
         [](const Bytes& r) { return std::vector<Bytes>{r}; }},
        {"a wrong checksum", Spoiled([](Bytes& a, const Bytes&) { a[a.size() - 2] ^= 0x01; })},
        {"another byte than asked", Spoiled([](Bytes& a, const Bytes&) {
             a[SysExMessage::kAddressOffset + 2] ^= 0x40;
             Resum(a);
         })},
        {"another model",
         Spoiled([](Bytes& a, const Bytes&) { a[SysExMessage::kModelOffset] = 0x14; })},
        {"another maker",
         Spoiled([](Bytes& a, const Bytes&) { a[SysExMessage::kManufacturerOffset] = 0x43; })},
        {"a device id outside 16-31",
         Spoiled([](Bytes& a, const Bytes&) { a[SysExMessage::kDeviceOffset] = 0x05; })},
        {"two data bytes for one", Spoiled([](Bytes& a, const Bytes&) {
             a.insert(a.end() - 2, std::uint8_t{0});
             Resum(a);
         })},
        {"cut short", Spoiled([](Bytes& a, const Bytes&) { a.resize(a.size() - 1); })},
        {"no end byte", Spoiled([](Bytes& a, const Bytes&) { a.back() = 0x00; })},
    };
    for (const auto& [what, responder] : cases) {
        SCOPED_TRACE(what);
        WiredMidiSystem system;
        system.inputNames = {"In"};
        system.outputNames = {"Out"};
        system.wires[0] = {responder, 0};
        SteadyClock clock;
        const FindResult result = FindInstruments(system, clock, kShortWaitMs);
        EXPECT_TRUE(result.found.empty());
        // A bad answer is not a port failure, so it must not be reported as an unopened device
        // either.
        EXPECT_TRUE(result.unopened.empty());
    }
}

} // namespace
} // namespace varnock::testsupport
