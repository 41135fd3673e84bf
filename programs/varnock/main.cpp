#include <QApplication>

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
        instance.AskFirstToRaise(QCoreApplication::arguments().value(1));
        return EXIT_SUCCESS;
    }
    varnock::SteadyClock clock;
    varnock::HostDrivers hardware;
    hardware.SetPacing(varnock::WireTimingWanted());
    return varnock::RunProgram(hardware.Systems(), clock, instance);
}
