/*
 * Opens the settings file in each call that needs it and keeps only its path between calls.
 * UserSets reads the sets that parse, Sets puts them behind the built-in ones, and Chosen turns a
 * stored name into an index into that list. A tool's choice is stored by name, so adding or
 * removing other sets does not shift it.
 */
#include "gui/state/ToneSetSettings.h"

#include <QSettings>

#include <algorithm>

namespace varnock {

namespace {

constexpr const char* kSetsGroup = "ParameterSets";
// Both arrays are indexed by the value of ExploreTool and must keep its order: Climber is 2, so it
// takes the third key and the third default.
constexpr const char* kChoiceKeys[] = {"Explore/Mutate", "Explore/Morph", "Explore/Climber"};
constexpr const char* kDefaults[] = {kEverything, kEverything, kAllButNameAndStructure};

bool IsBuiltIn(const std::string& name) {
    const std::vector<NamedToneSet> builtIn = BuiltInToneSets();
    return std::any_of(builtIn.begin(), builtIn.end(),
                       [&](const NamedToneSet& set) { return set.name == name; });
}

int IndexOf(const std::vector<NamedToneSet>& sets, const std::string& name) {
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [&](const NamedToneSet& set) { return set.name == name; });
    return found == sets.end() ? -1 : static_cast<int>(found - sets.begin());
}

} // namespace

std::vector<NamedToneSet> ToneSetSettings::UserSets() const {
    std::vector<NamedToneSet> sets;
    if (path_.empty()) {
        return sets;
    }
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    settings.beginGroup(kSetsGroup);
    for (const QString& key : settings.childKeys()) {
        const std::string name = key.toStdString();
        const auto set = ParseToneSet(settings.value(key).toString().toStdString());
        // An entry that does not parse, or that bears a built-in set's name, is passed over
        // silently; the rest of the file's sets still load.
        if (set && !IsBuiltIn(name)) {
            sets.push_back({name, *set});
        }
    }
    return sets;
}

std::vector<NamedToneSet> ToneSetSettings::Sets() const {
    std::vector<NamedToneSet> sets = BuiltInToneSets();
    for (NamedToneSet& set : UserSets()) {
        sets.push_back(std::move(set));
    }
    return sets;
}

void ToneSetSettings::SetUserSets(const std::vector<NamedToneSet>& sets) const {
    if (path_.empty()) {
        return;
    }
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    // The whole group goes first, so sets missing from the new list do not linger in the file.
    settings.remove(kSetsGroup);
    settings.beginGroup(kSetsGroup);
    for (const NamedToneSet& set : sets) {
        if (UsableName(set.name) && !IsBuiltIn(set.name)) {
            settings.setValue(QString::fromStdString(set.name),
                              QString::fromStdString(ToneSetText(set.set)));
        }
    }
    settings.endGroup();
    settings.sync();
}

bool ToneSetSettings::UsableName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos;
}

int ToneSetSettings::Chosen(ExploreTool tool) const {
    const auto t = static_cast<std::size_t>(tool);
    const std::vector<NamedToneSet> sets = Sets();
    std::string name = kDefaults[t];
    if (!path_.empty()) {
        QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
        name = settings.value(kChoiceKeys[t], QString::fromLatin1(kDefaults[t]))
                   .toString()
                   .toStdString();
    }
    const int index = IndexOf(sets, name);
    // A deleted or renamed set can leave its old name in the tool's key; the lookup then falls
    // back to the default.
    return index >= 0 ? index : IndexOf(sets, kDefaults[t]);
}

void ToneSetSettings::Choose(ExploreTool tool, const std::string& name) const {
    if (path_.empty()) {
        return;
    }
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    settings.setValue(kChoiceKeys[static_cast<std::size_t>(tool)], QString::fromStdString(name));
    settings.sync();
}

} // namespace varnock
