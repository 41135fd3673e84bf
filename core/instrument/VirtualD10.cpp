/*
 * Acts on incoming MIDI messages as the instrument would and returns its replies. An exclusive
 * message for this device identifier is either a request, answered from memory, or a data set,
 * which may store bytes, copy a temporary record into a memory slot, or be ignored because of the
 * mode or the protection. Records refer to tones by group and number while the tone temporary
 * areas hold copies, so a changed reference takes effect through LoadTone. mode_ decides whether
 * those references come from the parts or from the upper and lower tones of the patch.
 */
#include "core/instrument/VirtualD10.h"

#include <algorithm>

#include "core/instrument/ExclusiveFrame.h"
#include "core/instrument/FactoryContents.h"
#include "core/midi/MidiStatus.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

constexpr std::size_t kProgramChangeLength = 2;
constexpr SynthAddress kWriteRequestAreaEnd = 0x400400;

bool IsMemorySlotArea(InstrumentArea area) {
    return area == InstrumentArea::TimbreMemory || area == InstrumentArea::PatchMemory ||
           area == InstrumentArea::ToneMemory;
}

} // namespace

VirtualD10::VirtualD10(const VirtualD10Options& options)
    : deviceId_(options.deviceId), mode_(options.mode), memoryProtect_(options.memoryProtect),
      memory_(options.patchAreaPresent) {
    // The references and the tones they name must be in memory before a tone can be loaded.
    FillFactoryContents(memory_);
    LoadPartTones();
    // The patch tones replace those of the first two parts; the other tone areas keep the part
    // tones loaded above.
    if (mode_ == SynthMode::Performance) {
        LoadPatchTones();
    }
}

// Reloading overwrites edits in the tone areas concerned: those of the parts on entering
// multi-timbral mode, the first two on entering performance mode when there is a patch area.
void VirtualD10::SetMode(SynthMode mode) {
    mode_ = mode;
    RecallModeTones();
}

std::vector<VirtualD10::Message> VirtualD10::Receive(std::span<const std::uint8_t> message) {
    std::vector<Message> replies;
    if (message.empty()) {
        return replies;
    }
    const std::uint8_t status = message[0];
    if (status == SysExMessage::kStart) {
        ReceiveExclusive(message, replies);
    } else if ((status & 0xF0) == kProgramChange && message.size() >= kProgramChangeLength &&
               !IsStatusByte(message[1])) {
        ProgramChange(status & 0x0F, message[1]);
    }
    return replies;
}

void VirtualD10::ReceiveExclusive(std::span<const std::uint8_t> message,
                                  std::vector<Message>& replies) {
    const auto frame = ExclusiveFrame::Parse(message);
    if (!frame || frame->deviceId != deviceId_) {
        return;
    }
    if (frame->command == SysExMessage::kRQ1) {
        AnswerRequest(frame->address, frame->RequestedSize(), replies);
    } else {
        DataSet(frame->address, frame->body);
    }
}

void VirtualD10::AnswerRequest(SynthAddress address, int size,
                               std::vector<Message>& replies) const {
    // A request that does not lie wholly in one present area gives an empty range and so no reply;
    // one for 600 bytes gives three, of 256, 256 and 88.
    const auto range = memory_.Range(address, size);
    for (std::size_t done = 0; done < range.size(); done += kMaxDataPerMessage) {
        const auto part =
            range.subspan(done, std::min<std::size_t>(kMaxDataPerMessage, range.size() - done));
        Message reply(part.size() + SysExMessage::kDataOverhead);
        const SynthAddress at = OffsetAddress(address, static_cast<std::uint32_t>(done));
        EncodeMessage(deviceId_, reply.data(), part.data(), static_cast<int>(part.size()),
                      SysExMessage::kDT1, at);
        replies.push_back(std::move(reply));
    }
}

void VirtualD10::DataSet(SynthAddress address, std::span<const std::uint8_t> data) {
    // These addresses are commands, so they are handled before the lookup and their data is not
    // stored at the address.
    if (address >= kWriteRequestTone && address < kWriteRequestAreaEnd) {
        if (!memoryProtect_) {
            WriteRequest(address, data);
        }
        return;
    }
    const auto location = memory_.Locate(address);
    // Protection covers the memory slots, so the temporary areas can still be edited while it is
    // on.
    if (!location ||
        (location->area == InstrumentArea::TimbreTemp && mode_ == SynthMode::Performance) ||
        (memoryProtect_ && IsMemorySlotArea(location->area))) {
        return;
    }
    const int count = memory_.Write(address, data);
    if (count > 0) {
        ToneReferenceWritten(location->area, location->offset, location->offset + count - 1);
    }
}

void VirtualD10::WriteRequest(SynthAddress address, std::span<const std::uint8_t> data) {
    const int slot = data[0];
    for (int n = 0; n < kToneTempCount; ++n) {
        if (address == ToneWriteRequestAddress(n) && slot < kToneMemoryCount) {
            const auto tone = memory_.ToneTemp(n);
            std::copy(tone.begin(), tone.end(), memory_.Tone(kGroupI, slot).begin());
        }
    }
    for (int part = 0; part < kPartCount; ++part) {
        if (address == TimbreWriteRequestAddress(part) && slot < kMemorySlotCount) {
            // A part record is 16 bytes, of which the first 8 are what a timbre slot holds.
            const auto timbre = memory_.PartTimbre(part).first(kTimbreMemoryRecordSize);
            std::copy(timbre.begin(), timbre.end(), memory_.TimbreSlot(slot).begin());
        }
    }
    if (address == kWriteRequestPatch && slot < kMemorySlotCount && PatchAreaPresent()) {
        const auto patch = memory_.Bytes(InstrumentArea::PatchTemp);
        std::copy(patch.begin(), patch.end(), memory_.PatchSlot(slot).begin());
    }
}

// first and last are the written offsets within the area.
void VirtualD10::ToneReferenceWritten(InstrumentArea area, int first, int last) {
    // A reference takes two bytes, and a write reaching either counts: for one at offset 16, a
    // write to 17 alone matches and one from 18 does not. The old value is not compared, so
    // rewriting the same reference also reloads the tone.
    const auto touches = [&](int offset) { return first <= offset + 1 && last >= offset; };
    if (area == InstrumentArea::TimbreTemp) {
        for (int part = 0; part < kPartCount; ++part) {
            if (touches(part * kTimbreTempRecordSize + kTimbreToneGroup)) {
                LoadTone(memory_.PartTimbre(part), part);
            }
        }
    } else if (area == InstrumentArea::PatchTemp) {
        const auto patch = memory_.Bytes(InstrumentArea::PatchTemp);
        if (touches(kPatchUpperTone)) {
            LoadTone(patch.subspan(kPatchUpperTone), kUpperToneTemp);
        }
        if (touches(kPatchLowerTone)) {
            LoadTone(patch.subspan(kPatchLowerTone), kLowerToneTemp);
        }
    }
}

void VirtualD10::ProgramChange(int channel, int program) {
    const auto system = memory_.Bytes(InstrumentArea::System);
    if (mode_ == SynthMode::Performance) {
        // The first part's receive channel is the one that counts for patches.
        if (system[kSystemReceiveChannel] != channel || !PatchAreaPresent()) {
            return;
        }
        const auto patch = memory_.PatchSlot(program);
        std::copy(patch.begin(), patch.end(), memory_.Bytes(InstrumentArea::PatchTemp).begin());
        LoadPatchTones();
        return;
    }
    for (int part = 0; part < kPartCount; ++part) {
        // Parts sharing a channel all change, so the loop goes on after a match.
        if (system[kSystemReceiveChannel + part] != channel) {
            continue;
        }
        const auto timbre = memory_.TimbreSlot(program);
        // Replaces the first 8 of the part record's 16 bytes and leaves the rest as they were.
        std::copy(timbre.begin(), timbre.end(), memory_.PartTimbre(part).begin());
        LoadTone(timbre, part);
    }
}

// reference is a tone group byte followed by a tone number byte.
void VirtualD10::LoadTone(std::span<const std::uint8_t> reference, int toneTemp) {
    const auto tone = memory_.Tone(reference[0], reference[1]);
    // A reference outside the tone groups leaves the previous tone in place.
    if (!tone.empty()) {
        std::copy(tone.begin(), tone.end(), memory_.ToneTemp(toneTemp).begin());
    }
}

void VirtualD10::LoadPartTones() {
    for (int part = 0; part < kPartCount; ++part) {
        LoadTone(memory_.PartTimbre(part), part);
    }
}

void VirtualD10::LoadPatchTones() {
    if (!PatchAreaPresent()) {
        return;
    }
    const auto patch = memory_.Bytes(InstrumentArea::PatchTemp);
    LoadTone(patch.subspan(kPatchUpperTone), kUpperToneTemp);
    LoadTone(patch.subspan(kPatchLowerTone), kLowerToneTemp);
}

void VirtualD10::RecallModeTones() {
    if (mode_ == SynthMode::MultiTimbral) {
        LoadPartTones();
    } else {
        LoadPatchTones();
    }
}

} // namespace varnock
