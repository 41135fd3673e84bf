/*
 * Finds which pairs of output and input reach an instrument, and under which device identifier.
 * FindInstruments opens the ports, with one Listener for each input, then has AskRound send the
 * requests and sort out the answers. The listeners put messages into a shared Inbox, under its
 * mutex, and the search takes them out until the deadline. Since each output in a round asks for a
 * different byte, the address in an answer tells which output asked.
 */
#include "core/midi/InstrumentFinder.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "core/midi/Clock.h"
#include "core/midi/MidiPorts.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"

namespace varnock {

namespace {

// Answers kept until the search takes them; a flood beyond it is dropped.
constexpr std::size_t kInboxLength = 64;
// A cable's time for one byte, in microseconds.
constexpr std::uint32_t kByteMicros = 320;
constexpr int kDeviceIds = kMaxDeviceId - kMinDeviceId + 1;

struct Heard {
    int input = 0;
    InputMessage message;
};

// The exclusive messages of every input, in the order they came.
class Inbox {
  public:
    void Put(int input, std::span<const std::uint8_t> bytes) {
        {
            std::lock_guard lock(mutex_);
            if (heard_.size() == kInboxLength) {
                return;
            }
            Heard& heard = heard_.emplace_back();
            heard.input = input;
            heard.message.length = std::min(bytes.size(), heard.message.data.size());
            std::copy_n(bytes.begin(), heard.message.length, heard.message.data.begin());
        }
        // Notified after the lock is released, so the woken search does not at once block on the
        // mutex.
        arrived_.notify_one();
    }

    bool Take(Clock& clock, std::uint32_t deadline, Heard& heard) {
        std::unique_lock lock(mutex_);
        // A message already queued is taken even after the deadline, because WaitUntil returns
        // ready's last answer; false means the time is up and the inbox was empty.
        if (!clock.WaitUntil(lock, arrived_, deadline, [this] { return !heard_.empty(); })) {
            return false;
        }
        heard = heard_.front();
        heard_.pop_front();
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Heard> heard_;
};

class Listener : public MidiReceiver {
  public:
    Listener(Inbox& inbox, int input) : inbox_(inbox), input_(input) {}
    void Received(std::span<const std::uint8_t> message) override {
        // Only exclusive messages go in, so notes or clock ticks use up none of the inbox's 64
        // places.
        if (!message.empty() && message[0] == SysExMessage::kStart) {
            inbox_.Put(input_, message);
        }
    }

  private:
    Inbox& inbox_;
    int input_;
};

struct OpenOutput {
    int device = 0;
    std::unique_ptr<MidiOutput> port;
};

// The byte output number k of a round asks for.
SynthAddress ProbeAddress(std::size_t k) {
    return OffsetAddress(kSystemAreaStart, static_cast<std::uint32_t>(k));
}

void Unopened(FindResult& result, bool input, int device, const std::string& name,
              MidiError::Code code, const std::string& reason) {
    result.unopened.push_back({input, device, name, code, reason});
}

// One round: outputs all ask, then the answers are read until the time is up.
void AskRound(std::span<OpenOutput> outputs, Inbox& inbox, Clock& clock, std::uint32_t answerMs,
              FindResult& result) {
    bool paced = false;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        for (int id = kMinDeviceId; id <= kMaxDeviceId; ++id) {
            std::array<std::uint8_t, SysExMessage::kRequestLength> request{};
            // A request carries no data, hence the null pointer; the 1 is the number of bytes
            // asked for.
            EncodeMessage(static_cast<std::uint8_t>(id), request.data(), nullptr, 1,
                          SysExMessage::kRQ1, ProbeAddress(k));
            outputs[k].port->Send(request);
        }
        paced = paced || outputs[k].port->Paced();
    }
    // The answers start once the requests have gone down the cable.
    const std::uint32_t wireMs =
        paced ? kDeviceIds * SysExMessage::kRequestLength * kByteMicros / 1000 : 0;
    // wireMs covers one output's requests, not the sum over all outputs: 16 identifiers at 320
    // microseconds a byte are 5.12 ms for each byte of a request's length. The deadline may wrap
    // past 2^32, which TickReached allows for.
    const std::uint32_t deadline = clock.Milliseconds() + wireMs + answerMs;
    Heard heard;
    while (inbox.Take(clock, deadline, heard)) {
        const InputMessage& m = heard.message;
        // Too short to hold an identifier; going on would look at a byte the message did not fill.
        if (m.length <= SysExMessage::kDeviceOffset) {
            continue;
        }
        const std::uint8_t id = m.data[SysExMessage::kDeviceOffset];
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            if (id >= kMinDeviceId && id <= kMaxDeviceId &&
                MatchReply(id, m.data.data(), m.length, ProbeAddress(k)) == SysExMessage::kDT1 &&
                IsWholeDataSet(m.data.data(), m.length, 1)) {
                const FoundInstrument found{outputs[k].device, heard.input, id};
                if (std::find(result.found.begin(), result.found.end(), found) ==
                    result.found.end()) {
                    result.found.push_back(found);
                }
            }
        }
    }
}

} // namespace

FindResult FindInstruments(MidiSystem& system, Clock& clock, std::uint32_t answerMs) {
    FindResult result;
    Inbox inbox;
    const std::vector<std::string> inputNames = system.Inputs();
    const std::vector<std::string> outputNames = system.Outputs();
    // The listeners outlive the inputs that deliver to them.
    std::deque<Listener> listeners;
    std::vector<std::unique_ptr<MidiInput>> inputs;
    for (int i = 0; i < static_cast<int>(inputNames.size()); ++i) {
        // Adding to a deque's end does not move its elements, so the references given to earlier
        // inputs stay valid. The index i is what FoundInstrument later gives as its input.
        OpenedPort<MidiInput> opened = system.OpenInput(i, listeners.emplace_back(inbox, i));
        if (opened.port) {
            inputs.push_back(std::move(opened.port));
        } else {
            Unopened(result, true, i, inputNames[i], opened.code, opened.reason);
        }
    }
    std::vector<OpenOutput> outputs;
    for (int o = 0; o < static_cast<int>(outputNames.size()); ++o) {
        OpenedPort<MidiOutput> opened = system.OpenOutput(o);
        if (opened.port) {
            outputs.push_back({o, std::move(opened.port)});
        } else {
            Unopened(result, false, o, outputNames[o], opened.code, opened.reason);
        }
    }
    // Without an input no answer could be heard, so nothing is sent.
    if (!inputs.empty()) {
        // A round has at most one output for each byte of the system area; with two outputs more
        // than that, a second round asks on those two, from the first byte again.
        for (std::size_t first = 0; first < outputs.size(); first += kSystemAreaSize) {
            const std::size_t count =
                std::min<std::size_t>(kSystemAreaSize, outputs.size() - first);
            AskRound(std::span(outputs).subspan(first, count), inbox, clock, answerMs, result);
        }
    }
    // Closed before the listeners go.
    outputs.clear();
    inputs.clear();
    // Answers are noted in order of arrival; sorting makes the list independent of it.
    std::sort(result.found.begin(), result.found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.output, a.input, a.deviceId) < std::tie(b.output, b.input, b.deviceId);
    });
    return result;
}

} // namespace varnock
