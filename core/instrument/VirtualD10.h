#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/instrument/InstrumentMemory.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/SynthMode.h"

namespace varnock {

struct VirtualD10Options {
    std::uint8_t deviceId = kDefaultDeviceId;
    SynthMode mode = SynthMode::MultiTimbral;
    bool patchAreaPresent = true;
    // The front panel's memory protect: the memory slots ignore every write.
    bool memoryProtect = false;
};

// A model of the D-10 as the program meets it on the cable. It takes whole
// MIDI messages and answers as the instrument does:
// - an RQ1 for a range inside one of its areas is answered with DT1 data
//   sets for the same address, 256 data bytes at most each; anything else
//   gets no answer;
// - a DT1 goes into memory (clipped at the end of its area); writing the tone
//   reference of a part timbre or of the patch loads that tone into the
//   matching tone temporary area;
// - in Performance mode the timbre temporary area ignores writes, which is
//   what the program's mode test detects;
// - program changes load a patch (Performance, part 1's channel) or a timbre
//   (Multi-Timbral, each part on that channel), with their tones;
// - write requests store a temporary area into a memory slot;
// - with memory protect on, memory slots ignore data sets and write requests.
// Exclusive messages for another device identifier or model, with a wrong
// checksum or a broken frame are ignored, as hardware does. Not thread-safe.
class VirtualD10 {
  public:
    using Message = std::vector<std::uint8_t>;
    static constexpr int kMaxDataPerMessage = 256;

    // Starts with the factory contents.
    explicit VirtualD10(const VirtualD10Options& options = {});

    // One complete message, exclusive or channel; returns the answers.
    std::vector<Message> Receive(std::span<const std::uint8_t> message);

    SynthMode Mode() const { return mode_; }
    // The front panel's mode switch: the new mode's tones are recalled into
    // the tone temporary areas.
    void SetMode(SynthMode mode);
    std::uint8_t DeviceId() const { return deviceId_; }
    void SetMemoryProtect(bool on) { memoryProtect_ = on; }
    bool PatchAreaPresent() const { return memory_.Has(InstrumentArea::PatchTemp); }

    // Memory as it stands, for the state file and the front panel. Raw writes
    // bypass the mode and the tone loading.
    const InstrumentMemory& Memory() const { return memory_; }
    InstrumentMemory& Memory() { return memory_; }

  private:
    void ReceiveExclusive(std::span<const std::uint8_t> message, std::vector<Message>& replies);
    void AnswerRequest(SynthAddress address, int size, std::vector<Message>& replies) const;
    void DataSet(SynthAddress address, std::span<const std::uint8_t> data);
    void WriteRequest(SynthAddress address, std::span<const std::uint8_t> data);
    void ToneReferenceWritten(InstrumentArea area, int first, int last);
    void ProgramChange(int channel, int program);
    void LoadTone(std::span<const std::uint8_t> reference, int toneTemp);
    void LoadPartTones();
    void LoadPatchTones();
    void RecallModeTones();

    std::uint8_t deviceId_;
    SynthMode mode_;
    bool memoryProtect_;
    InstrumentMemory memory_;
};

} // namespace varnock
