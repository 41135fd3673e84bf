#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/midi/MidiInputDriver.h"
#include "core/midi/MidiSystem.h"
#include "tests/support/Bytes.h"
#include "tests/support/FakeClock.h"

namespace varnock::testsupport {

// One input and one output device pair in memory, for unit tests: scripted
// failures, every sent message recorded, input delivered now or at a tick of
// the fake clock through the same driver code the real systems use.
class FakeMidiSystem : public MidiSystem {
  public:
    explicit FakeMidiSystem(FakeClock& clock);

    // Error codes returned by successive calls, then success.
    std::deque<int> inputOpenErrors;
    std::deque<int> outputOpenErrors;
    std::deque<int> sendErrors;
    // What its output answers to Paced(); any thread.
    std::atomic<bool> paced{false};

    std::vector<std::string> inputNames{"Fake In"};
    std::vector<std::string> outputNames{"Fake Out"};
    std::vector<std::string> unavailable;
    std::string openFailure; // the reason a failed open gives

    // The instrument's ear: sees each exclusive message the device took.
    std::function<void(const Bytes&)> onLongSent;

    void Deliver(const Bytes& bytes);
    void DeliverAt(std::uint32_t tick, Bytes bytes);

    const std::vector<Bytes>& LongSent() const { return longSent_; }
    // Channel and system messages, packed status | data1 << 8 | data2 << 16.
    const std::vector<std::uint32_t>& ShortSent() const { return shortSent_; }
    // For each WaitPlayed, the number of long messages sent before it.
    const std::vector<std::size_t>& PlayedWaits() const { return playedWaits_; }
    void ClearSent();
    int InputOpens() const { return inputOpens_; }
    int OutputOpens() const { return outputOpens_; }
    int InputCloses() const { return inputCloses_; }
    int OutputCloses() const { return outputCloses_; }
    bool InputOpen() const { return input_ != nullptr; }
    bool OutputOpen() const { return outputOpen_; }

    std::vector<std::string> Inputs() override { return inputNames; }
    std::vector<std::string> Outputs() override { return outputNames; }
    OpenedPort<MidiInput> OpenInput(int device, MidiReceiver& receiver) override;
    OpenedPort<MidiOutput> OpenOutput(int device) override;
    std::vector<std::string> Unavailable() override { return unavailable; }
    void WatchServer(const ServerLost& lost) override { serverWatcher_ = lost; }
    // As a server that shuts down under the open devices tells it.
    void LoseServer(const std::string& why) {
        if (serverWatcher_) {
            serverWatcher_(why);
        }
    }

    // What the open output does with each message; a MidiError code.
    virtual int Take(const Bytes& message);

  private:
    class Input;
    class Output;

    static int Next(std::deque<int>& errors);
    void DeliverDue(std::uint32_t now);

    std::unique_ptr<MidiInputDriver> input_;
    bool outputOpen_ = false;
    ServerLost serverWatcher_;
    std::multimap<std::uint32_t, Bytes> scheduled_;
    std::vector<Bytes> longSent_;
    std::vector<std::uint32_t> shortSent_;
    std::vector<std::size_t> playedWaits_;
    int inputOpens_ = 0;
    int outputOpens_ = 0;
    int inputCloses_ = 0;
    int outputCloses_ = 0;
};

// A short message as the bytes carry it: status | data1 << 8 | data2 << 16.
std::uint32_t Packed(const Bytes& message);

} // namespace varnock::testsupport
