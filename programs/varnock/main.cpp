#include <QApplication>

#include <cstdlib>

#include "core/midi/Clock.h"
#include "drivers/host/HostMidiSystem.h"
#include "gui/app/Program.h"
#include "gui/app/SingleInstance.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const varnock::SingleInstance instance;
    if (!instance.IsFirst()) {
        instance.AskFirstToRaise();
        return EXIT_SUCCESS;
    }
    varnock::SteadyClock clock;
    varnock::HostMidiSystem hardware(clock);
    hardware.SetPacing(varnock::WireTimingWanted());
    return varnock::RunProgram(hardware, clock);
}
