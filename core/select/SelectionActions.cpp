/*
 * Carries out a selection on both the memory image and the instrument. The assign and copy actions
 * change the image first and send those same bytes. Where the new record names a tone,
 * FetchToneTemp comes after the send, because the instrument loads the tone on receiving the
 * reference and only then can it be read back. FetchNamedTone borrows a tone area to read a tone,
 * then restores reference and area from the image.
 */
#include "core/select/SelectionActions.h"

#include <cstring>

#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/MidiStatus.h"
#include "core/midi/RequestData.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

// Offsets of the tone references in the patch record, indexed by side: 0 upper, 1 lower.
constexpr int kSideToneRef[2] = {kPatchUpperTone, kPatchLowerTone};
constexpr int kSides = 2;

// Splits a tone number into group and number within the group: kTonesPerGroup + 5 becomes the
// bytes 1 and 5.
void SetToneRef(std::uint8_t* ref, int tone) {
    ref[0] = static_cast<std::uint8_t>(tone / kTonesPerGroup);
    ref[1] = static_cast<std::uint8_t>(tone % kTonesPerGroup);
}

// n is a part in Multi-Timbral mode but a side, 0 or 1, in Performance mode, where it indexes
// kSideToneRef. It sends what the image holds, so SetToneRef must run before it.
void SendToneRef(const MidiLink& link, SynthMemory& memory, SynthMode mode, int n) {
    if (mode == SynthMode::MultiTimbral) {
        SendData(link, TimbreTempAddress(n),
                 memory.partTimbres[static_cast<std::size_t>(n)].bytes.data(), kToneRefSize);
        return;
    }
    const int offset = kSideToneRef[n];
    SendData(link, OffsetAddress(kPatchTempStart, static_cast<std::uint32_t>(offset)),
             memory.patchTemp.data() + offset, kToneRefSize);
}

} // namespace

void SendProgramChange(const MidiLink& link, int part, int program) {
    const std::uint32_t channel = link.partChannels[static_cast<std::size_t>(part)] & 0x0F;
    // A short message is packed with the status in the low byte and the program in the next:
    // program 5 on channel nibble 2 gives 0x05C2.
    SendShort(link, (std::uint32_t{kProgramChange} | channel) |
                        static_cast<std::uint32_t>(program & 0x7F) << 8);
}

void ChooseTimbreSlot(const MidiLink& link, SynthMemory& memory, int part, int slot) {
    SendProgramChange(link, part, slot);
    // Only the image is changed here. The program change already makes the instrument load the
    // slot, so no data set follows.
    SetToneRef(memory.partTimbres[static_cast<std::size_t>(part)].bytes.data(), slot);
}

void CopyPartTimbre(const MidiLink& link, SynthMemory& memory, int part, int from) {
    PartTimbre& timbre = memory.partTimbres[static_cast<std::size_t>(part)];
    timbre = memory.partTimbres[static_cast<std::size_t>(from)];
    SendData(link, TimbreTempAddress(part), timbre.bytes.data(), kPartTimbreSize);
}

void AssignPatchTone(MidiLink& link, SynthMemory& memory, int side, int tone) {
    SetToneRef(memory.patchTemp.data() + kSideToneRef[side], tone);
    SendToneRef(link, memory, SynthMode::Performance, side);
    FetchToneTemp(link, memory, side);
}

void AssignPartTone(MidiLink& link, SynthMemory& memory, int part, int tone) {
    SetToneRef(memory.partTimbres[static_cast<std::size_t>(part)].bytes.data(), tone);
    SendToneRef(link, memory, SynthMode::MultiTimbral, part);
    FetchToneTemp(link, memory, part);
}

void CopyToneTemp(const MidiLink& link, SynthMemory& memory, int n, const std::uint8_t* tone) {
    ToneRecord& record = memory.toneTemps[static_cast<std::size_t>(n)];
    // tone may be the area's own record, which is then only sent again; memcpy must not be given
    // overlapping ranges.
    if (tone != record.data()) {
        std::memcpy(record.data(), tone, record.size());
    }
    SendData(link, ToneTempAddress(n, 0), record.data(), kToneRecordSize);
}

void CopyTimbreTemp(const MidiLink& link, SynthMemory& memory, int part,
                    const std::uint8_t* timbre) {
    PartTimbre& record = memory.partTimbres[static_cast<std::size_t>(part)];
    // timbre must hold at least record.bytes.size() bytes and must not overlap the part's own,
    // since no check for that is made here.
    std::memcpy(record.bytes.data(), timbre, record.bytes.size());
    SendData(link, TimbreTempAddress(part), record.bytes.data(), kPartTimbreSize);
    FetchToneTemp(link, memory, part);
}

void CopyPatchTemp(const MidiLink& link, SynthMemory& memory, const std::uint8_t* patch) {
    std::memcpy(memory.patchTemp.data(), patch, memory.patchTemp.size());
    SendData(link, kPatchTempStart, memory.patchTemp.data(), kPatchRecordSize);
    // Sides 0 and 1 use the tone areas of the same index. Cancelling the first fetch does not
    // prevent the second.
    for (int side = 0; side < 2; ++side) {
        FetchToneTemp(link, memory, side);
    }
}

void FetchToneTemp(const MidiLink& link, SynthMemory& memory, int n) {
    RequestData(link, ToneTempAddress(n, 0), kToneRecordSize,
                memory.toneTemps[static_cast<std::size_t>(n)].data(), TimeoutBox::RetryCancel,
                false);
}

bool FetchNamedTone(MidiLink& link, SynthMemory& memory, SynthMode mode, int n, int tone,
                    ToneRecord& out) {
    // Tone areas without a reference in this mode borrow the upper tone's
    // area, which gets its own tone back like any other.
    const int area = mode == SynthMode::Performance && n >= kSides ? 0 : n;
    // ref points into the image itself, because SendToneRef reads the reference from there.
    std::uint8_t* ref = mode == SynthMode::MultiTimbral
                            ? memory.partTimbres[static_cast<std::size_t>(area)].bytes.data()
                            : memory.patchTemp.data() + kSideToneRef[area];
    // Must be saved before SetToneRef overwrites the two bytes.
    const std::uint8_t kept[kToneRefSize] = {ref[0], ref[1]};
    SetToneRef(ref, tone);
    SendToneRef(link, memory, mode, area);
    // Reads into out and not into toneTemps, so the image still has the area's former contents for
    // the restore below.
    const RequestStatus status = RequestData(link, ToneTempAddress(area, 0), kToneRecordSize,
                                             out.data(), TimeoutBox::RetryCancel, false);
    // The restore runs whatever the status, so a cancelled request does not leave the borrowed
    // tone's reference in the image.
    std::memcpy(ref, kept, kToneRefSize);
    // Sending the reference back recalls the stored tone, so the area
    // follows with what the image holds.
    SendToneRef(link, memory, mode, area);
    SendData(link, ToneTempAddress(area, 0),
             memory.toneTemps[static_cast<std::size_t>(area)].data(), kToneRecordSize);
    return status == RequestStatus::Done;
}

bool FetchAnyNamedTone(MidiLink& link, SynthMemory& memory, std::optional<SynthMode>& mode, int n,
                       int tone, ToneRecord& out) {
    constexpr int kFirstMemoryTone = kGroupI * kTonesPerGroup;
    // Tones of group kGroupI have memory addresses of their own, so one request reads them without
    // disturbing a tone area: kFirstMemoryTone + 3 is slot 3.
    if (tone >= kFirstMemoryTone && tone < kFirstMemoryTone + kToneMemoryCount) {
        return RequestData(link, ToneMemoryAddress(tone - kFirstMemoryTone), kToneRecordSize,
                           out.data(), TimeoutBox::RetryCancel, false) == RequestStatus::Done;
    }
    if (!mode) {
        // Any status other than Done counts as Performance mode. The answer stays in the caller's
        // mode, so passing the same variable for a series of tones asks once.
        mode = EnsureSynthMode(link, memory, SynthMode::MultiTimbral, false).status ==
                       TransferStatus::Done
                   ? SynthMode::MultiTimbral
                   : SynthMode::Performance;
    }
    return FetchNamedTone(link, memory, *mode, n, tone, out);
}

} // namespace varnock
