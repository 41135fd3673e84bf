#include "gui/app/Program.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include "core/instrument/CombinedMidiSystem.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "gui/app/EditorApp.h"
#include "gui/app/HelpFilePath.h"
#include "gui/app/MainFrame.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/Resources.h"
#include "gui/app/Session.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/StateWatch.h"
#include "gui/kit/HelpWindow.h"

namespace varnock {

namespace {

constexpr const char* kStateFileName = "virtual-d10.syx";

// VARNOCK_STARTUP_PROBE=1: when the main window has painted for the first
// time, prints the steady clock in nanoseconds and ends the run, so a script
// can time start-up from outside.
class StartupProbe : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && dynamic_cast<MainFrame*>(watched)) {
            done_ = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("shown %lld\n",
                        static_cast<long long>(std::chrono::nanoseconds(now).count()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

  private:
    bool done_ = false;
};

} // namespace

bool WireTimingWanted() {
    return qEnvironmentVariable("VARNOCK_WIRE_TIMING") != "0";
}

bool BuiltInWireTimingWanted(const MidiSettings& settings) {
    const QString forced = qEnvironmentVariable("VARNOCK_WIRE_TIMING");
    if (forced == "0" || forced == "1") {
        return forced == "1";
    }
    return settings.BuiltInWireTiming();
}

int RunProgram(MidiSystem& hardware, Clock& clock, SingleInstance& instance) {
    QApplication::setApplicationName(EditorApp::kName);
    LoadResources();
    VirtualMidiOptions options;
    options.timing.enabled = BuiltInWireTimingWanted(MidiSettings(MidiSettings::DefaultFilePath()));
    if (qEnvironmentVariable("VARNOCK_VIRTUAL_MODE") == "performance") {
        options.instrument.mode = SynthMode::Performance;
    }
    QDir().mkpath(MidiSettings::ConfigDir());
    options.statePath =
        QDir(MidiSettings::ConfigDir()).absoluteFilePath(kStateFileName).toStdString();
    VirtualMidiSystem builtIn(options, clock);
    CombinedMidiSystem system(builtIn, hardware);

    Session session(MidiSettings::DefaultFilePath(), system, clock);
    const QStringList arguments = QCoreApplication::arguments();
    session.state.helpFilePath =
        FindHelpFile(BuildHelpFilePath(arguments.value(0), QDir::currentPath()),
                     QCoreApplication::applicationDirPath())
            .toStdString();
    HelpWindow help;
    help.setAttribute(Qt::WA_QuitOnClose, false);
    session.state.help = &help;

    StartupProbe probe;
    if (qEnvironmentVariable("VARNOCK_STARTUP_PROBE") == "1") {
        qApp->installEventFilter(&probe);
    }
    // The one argument is a library file, as a file manager hands it over.
    EditorApp app(session, {.builtIn = &builtIn.Device(), .openFile = arguments.value(1)});
    instance.SetFileHandler([&app](const QString& file) { app.OpenGivenFile(file); });
    StateWatch stateWatch(*builtIn.State(), session.link.prompter);
    stateWatch.ShowNotices();
    const int status = app.Run();
    instance.SetFileHandler(nullptr);
    stateWatch.Finish();
    return status;
}

} // namespace varnock
