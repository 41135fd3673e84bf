#pragma once

#include <QString>

#include "core/history/History.h"
#include "core/library/SaveChoices.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/porthub/MidiPorts.h"
#include "core/synth/SynthMemory.h"
#include "gui/app/MidiSettings.h"
#include "gui/kit/ProgramState.h"

namespace varnock {

// What one run works on: the memory image, the link and its port records,
// the settings file and the program-wide state. Owned by whoever runs the
// program and handed by reference to the frame, editors and dialogs.
struct Session {
    explicit Session(const QString& settingsPath) : settings(settingsPath) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ProgramState state;
    SynthMemory memory;
    SteadyClock historyClock;
    History history{memory, historyClock};
    MidiPorts ports;
    MidiLink link;
    MidiSettings settings;
    SaveChoices save;
};

} // namespace varnock
