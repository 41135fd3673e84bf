/*
 * Starts the program once: a later instance exits with success before any MIDI system is made, the
 * first hands its hardware and clock to RunProgram.
 */
#include <QApplication>

#include <cstdlib>

#include "app/Program.h"
#include "app/SingleInstance.h"
#include "midi/Clock.h"
#include "midi/rtmidi/RtMidiSystem.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const varnock::SingleInstance instance;
    if (!instance.IsFirst())
        return EXIT_SUCCESS;
    varnock::SteadyClock clock;
    varnock::RtMidiSystem hardware(clock);
    hardware.SetPacing(varnock::WireTimingWanted());
    return varnock::RunProgram(hardware, clock);
}
