/*
 * Joins several MIDI systems into one by laying their device lists end to end. Inputs and Outputs
 * list the names in the order of systems_, and Find turns a number in such a list back into a
 * system and its own number there, so both must follow the same order. The other calls go to every
 * system in turn.
 */
#include "drivers/host/CombinedMidiSystem.h"

namespace varnock {

namespace {

void Append(std::vector<std::string>& to, std::vector<std::string> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace

std::vector<std::string> CombinedMidiSystem::Inputs() {
    std::vector<std::string> names;
    for (MidiSystem* system : systems_) {
        Append(names, system->Inputs());
    }
    return names;
}

std::vector<std::string> CombinedMidiSystem::Outputs() {
    std::vector<std::string> names;
    for (MidiSystem* system : systems_) {
        Append(names, system->Outputs());
    }
    return names;
}

// Takes each system's count off the number until the rest fits. With counts of 2 and 3, device 4
// becomes 2 and belongs to the second system; device 5 runs past the end and gives no system, as a
// negative number does at once.
CombinedMidiSystem::Target CombinedMidiSystem::Find(int device, bool input) {
    if (device < 0) {
        return {};
    }
    for (MidiSystem* system : systems_) {
        const int count = input ? system->InputCount() : system->OutputCount();
        if (device < count) {
            return {system, device};
        }
        device -= count;
    }
    return {};
}

OpenedPort<MidiInput> CombinedMidiSystem::OpenInput(int device, MidiReceiver& receiver) {
    const Target target = Find(device, true);
    if (target.system == nullptr) {
        return OpenedPort<MidiInput>::Failed(MidiError::kBadDeviceId);
    }
    return target.system->OpenInput(target.device, receiver);
}

OpenedPort<MidiOutput> CombinedMidiSystem::OpenOutput(int device) {
    const Target target = Find(device, false);
    if (target.system == nullptr) {
        return OpenedPort<MidiOutput>::Failed(MidiError::kBadDeviceId);
    }
    return target.system->OpenOutput(target.device);
}

std::vector<std::string> CombinedMidiSystem::Unavailable() {
    std::vector<std::string> reasons;
    for (MidiSystem* system : systems_) {
        Append(reasons, system->Unavailable());
    }
    return reasons;
}

void CombinedMidiSystem::WatchServer(const ServerLost& lost) {
    for (MidiSystem* system : systems_) {
        system->WatchServer(lost);
    }
}

void CombinedMidiSystem::Refresh() {
    for (MidiSystem* system : systems_) {
        system->Refresh();
    }
}

} // namespace varnock
