#pragma once

#include <QString>

#include "core/history/BackupFolder.h"
#include "core/history/History.h"
#include "core/library/SaveChoices.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/MidiPorts.h"
#include "core/midi/OutputQueue.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "core/synth/SynthMemory.h"
#include "gui/app/MessageBoxPrompter.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/OverrideCursor.h"
#include "gui/state/ProgramState.h"

namespace varnock {

class Clock;
class MidiSystem;
class Prompter;

// What one run works on: the memory image, the link with its port records,
// output queue, message boxes and busy cursor, the MIDI monitor's tap that every message
// of the link passes, the settings file and the program-wide state. Owned by whoever runs the
// program and handed by reference to the frame, editors and dialogs. prompter null: the link asks
// with message boxes.
struct Session {
    Session(const QString& settingsPath, MidiSystem& system, Clock& clock,
            Prompter* prompter = nullptr)
        : monitor(system, clock, monitorRing), output(monitor, paceClock),
          link(ports, output, clock, prompter ? *prompter : boxes, &cursor),
          settings(settingsPath, &link.prompter) {
        monitor.SetRecording(false);
        state.storeGuards = {&history, &backups, settings.VerifyWrites()};
        state.settingsPath = settingsPath.toStdString();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ProgramState state;
    SynthMemory memory;
    SteadyClock historyClock;
    History history{memory, historyClock};
    MidiPorts ports;
    MessageBoxPrompter boxes;
    OverrideCursor cursor;
    MessageRing monitorRing;
    MonitorMidiSystem monitor;
    SteadyPaceClock paceClock;
    // Between the link and the monitor, which so shows what went out.
    OutputQueue output;
    MidiLink link;
    MidiSettings settings;
    BackupFolder backups{settings.BackupFolderPath().toStdString(), settings.BackupCapBytes()};
    SaveChoices save;
};

} // namespace varnock
