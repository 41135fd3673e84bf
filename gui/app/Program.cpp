/*
 * Runs the program from its settings to its exit status. RunProgram decides the built-in
 * instrument's timing and mode from the environment and the settings file, then joins that
 * instrument with the hardware systems into one system, on which the session and the application
 * are built. The objects are locals that refer to earlier ones, so their order of declaration
 * matters: destruction runs backwards and takes the users before what they use. The status
 * returned also tells whether the instrument's state was kept.
 */
#include "gui/app/Program.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include "core/instrument/VirtualMidiSystem.h"
#include "drivers/host/CombinedMidiSystem.h"
#include "gui/app/BuiltInSound.h"
#include "gui/app/EditorApp.h"
#include "gui/app/HelpFilePath.h"
#include "gui/app/MainFrame.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/Resources.h"
#include "gui/app/Session.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/StartupDialog.h"
#include "gui/app/StateWatch.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/state/HelpWindow.h"
#include "gui/widgets/WindowPlace.h"

namespace varnock {

namespace {

constexpr const char* kStateFileName = "virtual-d10.syx";

void PrintStamp(const char* what) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%s %lld\n", what, static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
}

// VARNOCK_STARTUP_PROBE=1: prints the steady clock in nanoseconds when the
// start-up box and then the main window have painted for the first time, and
// ends the run at the latter, so a script can time start-up from outside.
class StartupProbe : public QObject {
  protected:
    // Installed on the application object, so it sees the events of every widget before they are
    // delivered. It returns false throughout, so the paint still reaches its widget; the two flags
    // limit each stamp to the first paint.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        if (!boxShown_ && dynamic_cast<StartupDialog*>(watched)) {
            boxShown_ = true;
            PrintStamp("box");
        }
        if (!done_ && dynamic_cast<MainFrame*>(watched)) {
            done_ = true;
            PrintStamp("shown");
            // A zero timer fires from the event loop, so the paint event being filtered here is
            // still handled before the program quits.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

  private:
    bool boxShown_ = false;
    bool done_ = false;
};

} // namespace

bool WireTimingWanted() {
    // An unset variable reads as an empty string, which differs from "0", so pacing is on by
    // default.
    return qEnvironmentVariable("VARNOCK_WIRE_TIMING") != "0";
}

// The variable wins over the settings only when it is exactly 0 or 1; unset or holding something
// else, it leaves the choice to the settings file.
bool BuiltInWireTimingWanted(const MidiSettings& settings) {
    const QString forced = qEnvironmentVariable("VARNOCK_WIRE_TIMING");
    if (forced == "0" || forced == "1") {
        return forced == "1";
    }
    return settings.BuiltInWireTiming();
}

int RunProgram(const std::vector<MidiSystem*>& hardware, Clock& clock, SingleInstance& instance) {
    QApplication::setApplicationName(EditorApp::kName);
    LoadResources();
    VirtualMidiOptions options;
    // Read ahead of the session, because the instrument's options are needed before the systems
    // the session works on can exist.
    const MidiSettings settings(MidiSettings::DefaultFilePath());
    options.timing.enabled = BuiltInWireTimingWanted(settings);
    options.instrument.mode = settings.BuiltInMode();
    if (qEnvironmentVariable("VARNOCK_VIRTUAL_MODE") == "performance") {
        options.instrument.mode = SynthMode::Performance;
    }
    QDir().mkpath(MidiSettings::ConfigDir());
    options.statePath =
        QDir(MidiSettings::ConfigDir()).absoluteFilePath(kStateFileName).toStdString();
    VirtualMidiSystem builtIn(options, clock);
    std::vector<MidiSystem*> systems{&builtIn};
    systems.insert(systems.end(), hardware.begin(), hardware.end());
    CombinedMidiSystem system(std::move(systems));

    Session session(MidiSettings::DefaultFilePath(), system, clock);
    const QStringList arguments = QCoreApplication::arguments();
    session.state.helpFilePath =
        FindHelpFile(BuildHelpFilePath(arguments.value(0), QDir::currentPath()),
                     QCoreApplication::applicationDirPath())
            .toStdString();
    HelpWindow help;
    // An open help window then does not keep the program running after the main window has closed.
    help.setAttribute(Qt::WA_QuitOnClose, false);
    (new WindowPlace(&help, session.settings.FilePath(), QStringLiteral("Help")))->Restore();
    session.state.help = &help;

    StartupProbe probe;
    if (qEnvironmentVariable("VARNOCK_STARTUP_PROBE") == "1") {
        qApp->installEventFilter(&probe);
    }
    // The one argument is a library file, as a file manager hands it over.
    BuiltInSound sound(builtIn.Device(), session.settings);
    EditorApp app(session,
                  {.builtIn = &builtIn.Device(), .sound = &sound, .openFile = arguments.value(1)});
    session.state.audioChanged = [&sound, &app] {
        sound.Reopen();
        if (app.Panel() != nullptr) {
            app.Panel()->Update();
        }
    };
    // The handler refers to app, a local, while instance belongs to the caller and lives on; it is
    // therefore cleared as soon as Run returns.
    instance.SetFileHandler([&app](const QString& file) { app.OpenGivenFile(file); });
    StateWatch stateWatch(*builtIn.State(), builtIn.Device(), session.link.prompter);
    stateWatch.ShowNotices();
    const int status = app.Run();
    instance.SetFileHandler(nullptr);
    const bool kept = stateWatch.Finish();
    // A failed save turns a good exit into 1, but an error from Run keeps its own number: 0
    // becomes 1, 3 stays 3.
    return status == 0 && !kept ? 1 : status;
}

} // namespace varnock
