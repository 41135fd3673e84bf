#pragma once

#include <array>
#include <cstdint>

#include "core/synth/SynthMemory.h"

namespace varnock {

struct MidiLink;

// A copy of some areas of SynthMemory taken at creation. Exchange swaps the
// copy with the current contents and sends the new contents, so two
// exchanges restore both the image and the instrument (Compare, undo).
class Snapshot {
  public:
    virtual ~Snapshot() = default;
    virtual void Exchange() = 0;
};

// System area, part timbres and tone temporary areas 1-8: 17 data sets.
class MultiSnapshot : public Snapshot {
  public:
    MultiSnapshot(const MidiLink& link, SynthMemory& memory);
    void Exchange() override;

  private:
    const MidiLink& link_;
    SynthMemory& memory_;
    decltype(SynthMemory::systemArea) systemArea_;
    decltype(SynthMemory::partTimbres) partTimbres_;
    decltype(SynthMemory::toneTemps) toneTemps_;
};

// Patch temporary area and tone temporary areas 1-2: 3 data sets.
class PerformanceSnapshot : public Snapshot {
  public:
    PerformanceSnapshot(const MidiLink& link, SynthMemory& memory);
    void Exchange() override;

  private:
    const MidiLink& link_;
    SynthMemory& memory_;
    decltype(SynthMemory::patchTemp) patchTemp_;
    std::array<ToneRecord, 2> toneTemps_;
};

// Tone temporary area n (0-7): 1 data set.
class ToneSnapshot : public Snapshot {
  public:
    ToneSnapshot(const MidiLink& link, SynthMemory& memory, int n);
    void Exchange() override;
    int Tone() const { return n_; }

  private:
    const MidiLink& link_;
    SynthMemory& memory_;
    int n_;
    ToneRecord toneTemp_;
};

} // namespace varnock
