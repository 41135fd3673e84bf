/*
 * Keeps a copy of some synth memory areas and trades it with the live contents on request. The
 * constructors copy without sending; Exchange swaps an area and then sends it from memory, so
 * image and instrument receive the same bytes. A snapshot holds references, so it must not outlive
 * its link or memory.
 */
#include "core/midi/Snapshot.h"

#include <utility>

#include "core/midi/RequestData.h"

namespace varnock {

namespace {

void SendTone(const MidiLink& link, const SynthMemory& memory, int n) {
    SendData(link, ToneTempAddress(n, 0), memory.toneTemps[n].data(), kToneRecordSize);
}

} // namespace

MultiSnapshot::MultiSnapshot(const MidiLink& link, SynthMemory& memory)
    : link_(link), memory_(memory), systemArea_(memory.systemArea),
      partTimbres_(memory.partTimbres), toneTemps_(memory.toneTemps) {}

void MultiSnapshot::Exchange() {
    // The swap comes before the send because SendData reads memory_, which then holds the stored
    // bytes, while systemArea_ keeps the ones just replaced.
    std::swap(systemArea_, memory_.systemArea);
    SendData(link_, kSystemAreaStart, memory_.systemArea.data(), kSystemAreaSize);
    std::swap(partTimbres_, memory_.partTimbres);
    for (int p = 0; p < kPartCount; ++p) {
        SendData(link_, TimbreTempAddress(p), memory_.partTimbres[p].bytes.data(), kPartTimbreSize);
    }
    std::swap(toneTemps_, memory_.toneTemps);
    for (int n = 0; n < kToneTempCount; ++n) {
        SendTone(link_, memory_, n);
    }
}

PerformanceSnapshot::PerformanceSnapshot(const MidiLink& link, SynthMemory& memory)
    : link_(link), memory_(memory),
      patchTemp_(memory.patchTemp), toneTemps_{memory.toneTemps[0], memory.toneTemps[1]} {}

void PerformanceSnapshot::Exchange() {
    std::swap(patchTemp_, memory_.patchTemp);
    SendData(link_, kPatchTempStart, memory_.patchTemp.data(), kPatchRecordSize);
    // The bound is the copy's own size, 2, so tone temporary areas 3-8 stay as they are.
    for (int n = 0; n < static_cast<int>(toneTemps_.size()); ++n) {
        std::swap(toneTemps_[n], memory_.toneTemps[n]);
        SendTone(link_, memory_, n);
    }
}

ToneSnapshot::ToneSnapshot(const MidiLink& link, SynthMemory& memory, int n)
    : link_(link), memory_(memory), n_(n), toneTemp_(memory.toneTemps[n]) {}

void ToneSnapshot::Exchange() {
    std::swap(toneTemp_, memory_.toneTemps[n_]);
    SendTone(link_, memory_, n_);
}

} // namespace varnock
