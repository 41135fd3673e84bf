#pragma once

#include <string>
#include <vector>

#include "core/tone/ToneParameterSet.h"

namespace varnock {

// The tools that change a tone within a parameter set.
enum class ExploreTool : int { Mutate = 0, Morph = 1, Climber = 2 };

// The parameter sets of QUILLAN.INI and the set each tool uses. The user's
// sets live in [ParameterSets] as name=text (ToneSetText), behind the
// built-in ones, which no entry of the file replaces; each tool's choice is
// Mutate, Morph or Climber in [Explore]. An empty path keeps nothing, and
// every tool uses its default: Mutate and Morph everything, as they always
// did, the climber all but name and structure.
class ToneSetSettings {
  public:
    explicit ToneSetSettings(std::string settingsPath) : path_(std::move(settingsPath)) {}

    // The built-in sets, then the file's readable ones by name.
    std::vector<NamedToneSet> Sets() const;
    std::vector<NamedToneSet> UserSets() const;
    // Replaces the file's sets; one named as a built-in one, or not a
    // usable name, is left out.
    void SetUserSets(const std::vector<NamedToneSet>& sets) const;

    // The index into Sets() of the tool's set; its default when the one
    // chosen is gone.
    int Chosen(ExploreTool tool) const;
    void Choose(ExploreTool tool, const std::string& name) const;

    // Not empty, and no slash or backslash, which the file's keys take for
    // sections.
    static bool UsableName(const std::string& name);

  private:
    std::string path_;
};

} // namespace varnock
