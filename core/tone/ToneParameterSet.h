#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "core/synth/ToneRecord.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {

// Which bytes of a tone an exploration may change: entries of the tone
// parameter table on chosen partials, plus the structure bytes and the
// waveform and PCM wave bytes when asked for. The name never changes.
class ToneParameterSet {
  public:
    // The named sets; structure and waves stay out until opted in.
    static ToneParameterSet AllTvf();
    static ToneParameterSet EnvelopesOnly();
    static ToneParameterSet OnePartial(int partial);
    static ToneParameterSet AllButNameAndStructure();

    void SetEntry(int entry, bool on);
    void SetPartial(int partial, bool on);
    void SetStructure(bool on) { structure_ = on; }
    void SetWaves(bool on) { waves_ = on; }

    bool HasEntry(int entry) const;
    bool HasPartial(int partial) const;
    // Whether the tone byte at offset (0-245) may change.
    bool Contains(int offset) const;
    // The bytes Contains allows, as one mask for a pass over a tone.
    std::bitset<kToneRecordSize> Mask() const;
    // changed where the set allows, base everywhere else.
    ToneRecord Confine(const ToneRecord& base, const ToneRecord& changed) const;

  private:
    std::bitset<kToneParameterCount> entries_;
    std::bitset<kPartialCount> partials_;
    bool structure_ = false;
    bool waves_ = false;
};

struct NamedToneSet {
    std::string name;
    ToneParameterSet set;
};

// The sets every run offers, the widest last.
std::vector<NamedToneSet> BuiltInToneSets();

} // namespace varnock
