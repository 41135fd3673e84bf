#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/synth/ToneRecord.h"
#include "core/tone/ToneLocks.h"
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
    // Every byte but the name, structure and waves opted in.
    static ToneParameterSet Everything();
    // Every byte of the groups on the partials, carried bytes included.
    static ToneParameterSet OfGroups(std::bitset<kPartialGroupCount> groups,
                                     std::bitset<kPartialCount> partials, bool structure,
                                     bool waves);

    void SetEntry(int entry, bool on);
    void SetPartial(int partial, bool on);
    void SetStructure(bool on) { structure_ = on; }
    void SetWaves(bool on) { waves_ = on; }

    bool HasEntry(int entry) const;
    bool HasPartial(int partial) const;
    // Whether every parameter of the group is in the set.
    bool HasGroup(PartialGroup group) const;
    bool Structure() const { return structure_; }
    bool Waves() const { return waves_; }
    // Whether the tone byte at offset (0-245) may change.
    bool Contains(int offset) const;
    // The bytes Contains allows, as one mask for a pass over a tone.
    std::bitset<kToneRecordSize> Mask() const;
    // changed where the set allows, base everywhere else; the name is
    // base's unless nameFromChanged, for the tools that rename a tone.
    ToneRecord Confine(const ToneRecord& base, const ToneRecord& changed,
                       bool nameFromChanged = false) const;

    bool operator==(const ToneParameterSet&) const = default;

  private:
    std::bitset<kToneParameterCount> entries_;
    std::bitset<kPartialCount> partials_;
    std::bitset<kPartialGroupCount> groups_; // whole groups, beyond the entries

    bool structure_ = false;
    bool waves_ = false;
};

struct NamedToneSet {
    std::string name;
    ToneParameterSet set;
};

constexpr const char* kAllButNameAndStructure = "All but name and structure";
constexpr const char* kEverything = "Everything, structure and waves too";

// The sets every run offers, the widest last.
std::vector<NamedToneSet> BuiltInToneSets();

// A set as the settings file keeps it, by whole groups:
// "groups=Tvf,TvfEnv;partials=1,2,3,4;structure=no;waves=no".
std::string ToneSetText(const ToneParameterSet& set);
// Nothing for a text that is not such a set.
std::optional<ToneParameterSet> ParseToneSet(std::string_view text);

} // namespace varnock
