#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/synth/SynthAddress.h"
#include "core/synth/SynthMode.h"
#include "tests/support/FakeMidiSystem.h"

namespace varnock::testsupport {

// A stand-in for the instrument behind a FakeMidiSystem: a flat memory that
// answers each RQ1 with one DT1 and takes DT1 data sets, with scripted
// misbehaviour per request address. In Performance mode the timbre
// temporary area ignores writes, which is what the mode test looks at.
class ScriptedInstrument {
  public:
    struct Answer {
        bool silent = false;
        int ignoreFirst = 0; // requests left unanswered before it answers
        std::uint32_t delayMs = 0;
        int copies = 1;
        int deviceId = -1;  // -1: the instrument's own
        int dataBytes = -1; // data bytes in the answer; -1: as many as asked
        bool badChecksum = false;
        // Messages the driver hands over in the same burst, ahead of the answer.
        std::vector<Bytes> strayBefore;
    };

    ScriptedInstrument(FakeMidiSystem& midi, FakeClock& clock, std::uint8_t deviceId = 0x10);

    void SetMode(SynthMode mode) { mode_ = mode; }
    // All requests when no address rule applies.
    Answer& Default() { return default_; }
    Answer& For(SynthAddress address) { return rules_[address]; }
    void SwitchOff() { default_.silent = true; }

    std::uint8_t& At(SynthAddress address);
    void Fill(SynthAddress address, const Bytes& bytes);
    Bytes Read(SynthAddress address, int size) const;

    // The (address, size) of every RQ1 and the (address, data) of every DT1.
    const std::vector<std::pair<SynthAddress, int>>& Requests() const { return requests_; }
    const std::vector<std::pair<SynthAddress, Bytes>>& DataSets() const { return dataSets_; }

  private:
    void Heard(const Bytes& message);
    void AnswerRequest(SynthAddress address, int size);
    void TakeData(SynthAddress address, const Bytes& data);

    FakeMidiSystem& midi_;
    FakeClock& clock_;
    std::uint8_t deviceId_;
    SynthMode mode_ = SynthMode::MultiTimbral;
    Answer default_;
    std::map<SynthAddress, Answer> rules_;
    std::vector<std::uint8_t> memory_;
    std::vector<std::pair<SynthAddress, int>> requests_;
    std::vector<std::pair<SynthAddress, Bytes>> dataSets_;
};

// The SynthAddress an exclusive message carries (bytes 5-7).
SynthAddress MessageAddress(const Bytes& message);

} // namespace varnock::testsupport
