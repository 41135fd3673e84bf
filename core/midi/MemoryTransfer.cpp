#include "core/midi/MemoryTransfer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/midi/BusyCursor.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

constexpr int kTimbreMemoryBlocks = 8;
constexpr int kTimbresPerBlock = 16;
constexpr SynthAddress kTimbreMemoryBlockStride = 0x0100;
constexpr int kPatchMemoryBlocks = 32;
constexpr int kPatchesPerBlock = 4;
constexpr int kPatchProbeSize = 2;
constexpr int kTwoToneTemps = 2;
constexpr SynthAddress kModeTestAddress = kTimbreTempStart;

// The reads of one ReadSynthMemory; each step returns false once the user
// aborted, which ends the whole read.
class MemoryReader {
  public:
    MemoryReader(MidiLink& link, SynthMemory& memory) : link_(link), memory_(memory) {}

    bool System() {
        Request(kSystemAreaStart, kSystemAreaSize, memory_.systemArea.data());
        return !aborted_;
    }

    bool TimbreTemp() {
        std::array<std::uint8_t, kTimbreTempRecordSize * kPartCount> block{};
        if (Request(kTimbreTempStart, block.size(), block.data()) != RequestStatus::Done) {
            return !aborted_;
        }
        for (int p = 0; p < kPartCount; ++p) {
            std::copy_n(block.begin() + kTimbreTempRecordSize * p, kPartTimbreSize,
                        memory_.partTimbres[p].bytes.begin());
        }
        return true;
    }

    bool TimbreMemory() {
        for (int k = 0; k < kTimbreMemoryBlocks; ++k) {
            std::array<std::uint8_t, kTimbreMemoryRecordSize * kTimbresPerBlock> block{};
            const SynthAddress address = kTimbreMemoryStart + k * kTimbreMemoryBlockStride;
            if (Request(address, block.size(), block.data()) != RequestStatus::Done) {
                if (aborted_) {
                    return false;
                }
                continue;
            }
            for (int i = 0; i < kTimbresPerBlock; ++i) {
                TimbreRef& ref = memory_.timbreMemory[kTimbresPerBlock * k + i];
                ref.toneGroup = block[kTimbreMemoryRecordSize * i + kTimbreToneGroup];
                ref.toneNumber = block[kTimbreMemoryRecordSize * i + kTimbreToneNumber];
            }
        }
        return true;
    }

    // The instrument may have no patch area at all; one silent probe decides
    // for the rest of the run.
    bool ProbePatchArea() {
        if (!link_.patchAreaPresent) {
            return false;
        }
        std::array<std::uint8_t, kPatchProbeSize> probe{};
        if (RequestData(link_, kPatchTempStart, kPatchProbeSize, probe.data(), TimeoutBox::None,
                        false) != RequestStatus::Done) {
            link_.patchAreaPresent = false;
        }
        return link_.patchAreaPresent;
    }

    bool PatchTemp() {
        Request(kPatchTempStart, kPatchRecordSize, memory_.patchTemp.data());
        return !aborted_;
    }

    bool PatchMemory() {
        SynthAddress address = kPatchMemoryStart;
        for (int k = 0; k < kPatchMemoryBlocks; ++k) {
            std::array<std::uint8_t, kPatchRecordSize * kPatchesPerBlock> block{};
            if (Request(address, block.size(), block.data()) == RequestStatus::Done) {
                StorePatchSummaries(k, block.data());
            } else if (aborted_) {
                return false;
            }
            for (int i = 0; i < kPatchesPerBlock; ++i) {
                address = AdvanceAddress(address, kPatchRecordSize);
            }
        }
        return true;
    }

    bool ToneNames() {
        for (int t = 0; t < kToneMemoryCount; ++t) {
            ToneNameEntry& row = memory_.toneNames[kInternalToneNameFirst + t];
            const SynthAddress address = kToneMemoryStart + t * kToneMemoryStridePacked;
            if (Request(address, kToneNameLength, reinterpret_cast<std::uint8_t*>(row.data())) ==
                RequestStatus::Done) {
                row[kToneNameLength] = '\0';
            } else if (aborted_) {
                return false;
            }
        }
        return true;
    }

    // Cannot be aborted: a cancelled tone is skipped.
    void ToneTemps(int count, unsigned toneMask) {
        for (int n = 0; n < count; ++n) {
            if (toneMask & (1u << n)) {
                RequestData(link_, ToneTempAddress(n, 0), kToneRecordSize,
                            memory_.toneTemps[n].data(), TimeoutBox::RetryCancel, false);
            }
        }
    }

  private:
    RequestStatus Request(SynthAddress address, std::size_t size, std::uint8_t* destination) {
        const RequestStatus status = RequestData(link_, address, static_cast<int>(size),
                                                 destination, TimeoutBox::AbortRetryIgnore, false);
        aborted_ = status == RequestStatus::Aborted;
        return status;
    }

    void StorePatchSummaries(int k, const std::uint8_t* block) {
        for (int i = 0; i < kPatchesPerBlock; ++i) {
            const std::uint8_t* patch = block + kPatchRecordSize * i;
            PatchSummary& summary = memory_.patchSummaries[kPatchesPerBlock * k + i];
            std::copy_n(patch + kPatchToneRefs, summary.toneRefs.size(), summary.toneRefs.begin());
            std::copy_n(patch + kPatchName, kPatchNameLength, summary.name.begin());
            summary.name[kPatchNameLength] = '\0';
        }
    }

    MidiLink& link_;
    SynthMemory& memory_;
    bool aborted_ = false;
};

int ReadAreas(MemoryReader& reader, unsigned flags, unsigned toneMask) {
    const auto wanted = [flags](ReadFlags f) { return (flags & f) != 0; };
    if (wanted(ReadSystem) && !reader.System()) {
        return kTransferAborted;
    }
    if (wanted(ReadTimbreTemp) && !reader.TimbreTemp()) {
        return kTransferAborted;
    }
    if (wanted(ReadTimbreMemory) && !reader.TimbreMemory()) {
        return kTransferAborted;
    }
    if (reader.ProbePatchArea()) {
        if (wanted(ReadPatchTemp) && !reader.PatchTemp()) {
            return kTransferAborted;
        }
        if (wanted(ReadPatchMemory) && !reader.PatchMemory()) {
            return kTransferAborted;
        }
    }
    if (wanted(ReadToneNames) && !reader.ToneNames()) {
        return kTransferAborted;
    }
    if (wanted(ReadAllToneTemps)) {
        reader.ToneTemps(kToneTempCount, toneMask);
    } else if (wanted(ReadTwoToneTemps)) {
        reader.ToneTemps(kTwoToneTemps, toneMask);
    }
    return kTransferDone;
}

// A read the user ignored leaves value as it was.
bool ReadTestByte(const MidiLink& link, std::uint8_t& value) {
    return RequestData(link, kModeTestAddress, 1, &value, TimeoutBox::AbortRetryIgnore, false) !=
           RequestStatus::Aborted;
}

bool AskToSwitch(const MidiLink& link, SynthMode mode) {
    char text[64];
    std::snprintf(text, sizeof text, kWrongModeText,
                  mode == SynthMode::Performance ? kPerformanceName : kMultiTimbralName);
    Prompt prompt;
    prompt.text = text;
    prompt.caption = kWrongModeCaption;
    prompt.icon = PromptIcon::Exclamation;
    prompt.buttons = PromptButtons::OkCancel;
    prompt.defaultButton = PromptButton::Ok;
    return link.prompter->Show(prompt) == PromptButton::Ok;
}

// The test byte is part 1's tone reference: writing it reloads tone area 1
// from tone memory, over any edit. The image's copy puts the edit back, but
// only while the image is of the instrument's mode; once the user switched,
// the test byte alone brings back the tone the switch loaded.
void RestoreTestByte(const MidiLink& link, const SynthMemory& memory, std::uint8_t initial,
                     bool imageOfThisMode) {
    SendByte(link, kModeTestAddress, initial);
    if (imageOfThisMode) {
        SendData(link, ToneTempAddress(0, 0), memory.toneTemps[0].data(), kToneRecordSize);
    }
}

} // namespace

int ReadSynthMemory(MidiLink& link, SynthMemory& memory, unsigned flags, unsigned toneMask) {
    BusyCursorScope cursor(link.busyCursor, CursorShape::Logo);
    MemoryReader reader(link, memory);
    return ReadAreas(reader, flags, toneMask);
}

// The first byte of the timbre temporary area takes a write only in
// Multi-Timbral mode, so a write that reads back changed tells the mode.
int EnsureSynthMode(MidiLink& link, SynthMemory& memory, SynthMode mode, ToneMenuHost* window,
                    bool interactive) {
    std::uint8_t initial = 0;
    if (!ReadTestByte(link, initial)) {
        return kTransferAborted;
    }
    std::uint8_t current = initial;
    int switches = 0;
    for (;;) {
        if (mode == SynthMode::Performance && !ReadTestByte(link, current)) {
            return kTransferAborted;
        }
        SendByte(link, kModeTestAddress, static_cast<std::uint8_t>(3 - current));
        std::uint8_t after = current;
        const bool read = ReadTestByte(link, after);
        const bool rightMode = (after != current) == (mode == SynthMode::MultiTimbral);
        // Still in the wrong mode, the instrument has not been switched yet.
        const bool imageOfThisMode = switches == 0 || !rightMode;
        // Put back before anything else: the user may leave here or switch
        // the instrument while the box is open.
        RestoreTestByte(link, memory, initial, imageOfThisMode);
        if (!read) {
            return kTransferAborted;
        }
        if (rightMode) {
            break;
        }
        if (!interactive) {
            return kTransferAborted;
        }
        if (!AskToSwitch(link, mode)) {
            return kTransferCancelled;
        }
        ++switches;
    }
    if (switches > 0) {
        ReadSynthMemory(link, memory,
                        mode == SynthMode::Performance ? kReadPerformance : kReadMultiTimbral,
                        kAllTones);
    }
    if (interactive && window != nullptr) {
        window->SetToneMenu(mode);
    }
    return kTransferDone;
}

} // namespace varnock
