/*
 * Builds the session, the help window and the MIDI systems as locals of one function, then runs
 * the editor on them. The MIDI systems are made before the editor and so outlive it.
 */
#include "app/Program.h"

#include <QApplication>
#include <QDir>

#include "app/EditorApp.h"
#include "app/HelpFilePath.h"
#include "app/HelpWindow.h"
#include "app/Resources.h"
#include "app/Session.h"
#include "instrument/CombinedMidiSystem.h"
#include "instrument/VirtualMidiSystem.h"

namespace varnock {

namespace {

constexpr const char* kStateFileName = "virtual-d10.syx";

} // namespace

// On by default: an unset variable reads as a null string, which differs from "0".
bool WireTimingWanted() {
    return qEnvironmentVariable("VARNOCK_WIRE_TIMING") != "0";
}

int RunProgram(MidiSystem& hardware, Clock& clock) {
    QApplication::setApplicationName(EditorApp::kName);
    LoadResources();
    Session session(MidiSettings::DefaultFilePath());
    const QStringList arguments = QCoreApplication::arguments();
    session.state.helpFilePath =
        BuildHelpFilePath(arguments.value(0), QDir::currentPath()).toStdString();
    HelpWindow help;
    // Otherwise an open help window would keep Qt from quitting when the last editor window
    // closes.
    help.setAttribute(Qt::WA_QuitOnClose, false);
    session.state.help = &help;

    VirtualMidiOptions options;
    options.timing.enabled = WireTimingWanted();
    QDir().mkpath(MidiSettings::ConfigDir());
    options.statePath =
        QDir(MidiSettings::ConfigDir()).absoluteFilePath(kStateFileName).toStdString();
    VirtualMidiSystem builtIn(options, clock);
    CombinedMidiSystem system(builtIn, hardware);

    EditorApp app(session, {.system = system, .clock = &clock, .builtIn = &builtIn.Device()});
    return app.Run();
}

} // namespace varnock
