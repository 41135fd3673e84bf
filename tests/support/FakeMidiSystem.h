#pragma once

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
    // ReleaseLong answers kStillPlaying this often per message; -1: for ever.
    int stillPlayingReleases = 0;

    std::vector<std::string> inputNames{"Fake In"};
    std::vector<std::string> outputNames{"Fake Out"};
    std::vector<std::string> unavailable;
    std::string openFailure; // what OpenFailure answers

    // The instrument's ear: sees each long message the driver accepted.
    std::function<void(const Bytes&)> onLongSent;
    // Runs each time the input buffer is given back, as a driver with input
    // waiting fills it at once.
    std::function<void()> onBufferAdded;

    void Deliver(const Bytes& bytes);
    void DeliverAt(std::uint32_t tick, Bytes bytes);

    const std::vector<Bytes>& LongSent() const { return longSent_; }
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

    std::vector<std::string> Unavailable() override { return unavailable; }
    std::string OpenFailure() override { return openFailure; }
    int InputCount() override;
    int OutputCount() override;
    int InputName(int device, std::string& name) override;
    int OutputName(int device, std::string& name) override;
    int OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                  std::uintptr_t instance) override;
    int CloseInput(MidiHandle handle) override;
    int AddInputBuffer(MidiHandle handle, MidiHeader* header) override;
    int StartInput(MidiHandle handle) override;
    int StopInput(MidiHandle handle) override;
    int ResetInput(MidiHandle handle) override;
    int OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                   std::uintptr_t instance) override;
    int CloseOutput(MidiHandle handle) override;
    int ResetOutput(MidiHandle handle) override;
    int SendLong(MidiHandle handle, MidiHeader* header) override;
    int ReleaseLong(MidiHandle handle, MidiHeader* header) override;
    int SendShort(MidiHandle handle, std::uint32_t message) override;
    int WaitPlayed(MidiHandle) override {
        playedWaits_.push_back(longSent_.size());
        return MidiError::kNoError;
    }
    std::string ErrorText(int code) override;

  private:
    static constexpr MidiHandle kInputHandle = 1;
    static constexpr MidiHandle kOutputHandle = 2;

    static int Next(std::deque<int>& errors);
    void DeliverDue(std::uint32_t now);

    std::unique_ptr<MidiInputDriver> input_;
    bool outputOpen_ = false;
    std::map<const MidiHeader*, int> playing_;
    std::multimap<std::uint32_t, Bytes> scheduled_;
    std::vector<Bytes> longSent_;
    std::vector<std::uint32_t> shortSent_;
    std::vector<std::size_t> playedWaits_;
    int inputOpens_ = 0;
    int outputOpens_ = 0;
    int inputCloses_ = 0;
    int outputCloses_ = 0;
};

} // namespace varnock::testsupport
