/*
 * Starts the editor on the machine's MIDI devices, or, when another instance already runs, hands
 * it the file argument and exits with success only if that instance answers.
 */
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "core/midi/Clock.h"
#include "drivers/host/HostMidiSystem.h"
#include "gui/app/Program.h"
#include "gui/app/SingleInstance.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    varnock::SingleInstance instance;
    if (!instance.IsFirst()) {
        // The one argument is a library file, as a file manager hands it over.
        const QString file = QCoreApplication::arguments().value(1);
        if (instance.AskFirstToRaise(file)) {
            return EXIT_SUCCESS;
        }
        // The byte array behind constData() is a temporary that lives until this call ends, so the
        // pointer must not be kept past it.
        std::fprintf(stderr, "varnock: the running Varnock does not answer; %s\n",
                     file.isEmpty() ? "its window was not raised"
                                    : (file + " was not opened").toLocal8Bit().constData());
        return EXIT_FAILURE;
    }
    varnock::SteadyClock clock;
    varnock::HostDrivers hardware;
    hardware.SetPacing(varnock::WireTimingWanted());
    return varnock::RunProgram(hardware.Systems(), clock, instance);
}
