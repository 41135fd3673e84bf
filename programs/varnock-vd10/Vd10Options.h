/*
 * Holds the start settings of the virtual instrument, the usage text and the parser that fills the
 * settings in. The initialisers below are the defaults: the parser touches just the fields whose
 * options it meets, so a fresh Vd10Options already describes a run without arguments. The caller
 * goes on to use the options only when the parser returns Run. The usage text repeats defaults and
 * limits by hand and has to change along with them.
 */
#pragma once

#include <string>

#include "core/instrument/VirtualD10Device.h"
#include "core/sound/AudioChoice.h"

namespace varnock {

// What varnock-vd10 is told on its command line.
struct Vd10Options {
    // The name asked for. On JACK the ports may get another when it is taken, and the sound's
    // client name follows the one they got.
    std::string portName = "Virtual D-10";
    std::string api = "auto"; // "jack", "alsa" or "auto"
    // When set, it decides the route alone: api is ignored, and portName serves only as the
    // sound's client name.
    std::string rawMidi;      // a raw MIDI device instead of ports of its own
    // The defaults for device identifier, mode and patch area come from this type itself, not from
    // here.
    VirtualD10Options instrument;
    // Paced, with no added latency. --no-timing clears the first value and --latency-us replaces
    // the second, each leaving the other alone.
    WireTiming timing{true, std::chrono::microseconds(0)};
    // Empty means no state file: no StateKeeper is made, so memory is neither loaded at start nor
    // saved.
    std::string statePath;
    // The log goes to standard output, the same stream as the "ready" line.
    bool verbose = false;
    // The instrument's sound; off unless asked for. On JACK its client is
    // the port name and " sound".
    AudioOptions audio{AudioChoice::Off, "", true};
};

// Help ends the program with status 0 and Error with status 2; only Error comes with a message.
enum class Vd10Command { Run, Help, Error };

constexpr const char* kVd10Usage =
    "Usage: varnock-vd10 [options]\n"
    "A virtual D-10 on MIDI ports of its own: it answers requests, takes data sets,\n"
    "program changes and write requests like the instrument.\n"
    "\n"
    "  --port-name NAME    name of its input and output ports (default \"Virtual D-10\");\n"
    "                      on JACK the client's name, its ports are \"in\" and \"out\"\n"
    "  --api jack|alsa     MIDI system for the ports (default: the ALSA sequencer\n"
    "                      where present, else JACK)\n"
    "  --rawmidi DEVICE    sit behind a raw MIDI device instead (/dev/snd/midiC1D0,\n"
    "                      or an ALSA name such as hw:1,0), as the instrument sits\n"
    "                      behind a USB interface; its sequencer port is the\n"
    "                      device's other side (a VirMIDI port of snd-virmidi)\n"
    "  --device-id N       exclusive device identifier, 16-31 or 0x10-0x1F\n"
    "                      (default 16, which the editor shows as 17)\n"
    "  --mode MODE         performance or multi-timbral (default multi-timbral)\n"
    "  --no-patch-area     an instrument without patches: no patch temporary area\n"
    "                      and no patch memory\n"
    "  --no-timing         answer at once instead of at the pace of a MIDI cable\n"
    "  --latency-us N      reply latency on top of the wire time (default 0)\n"
    "  --state FILE        load the memory from FILE (.syx) at start and save it\n"
    "                      there soon after each change and on exit; a FILE that\n"
    "                      cannot be read is kept as FILE.bad-<time>\n"
    "  --audio jack|desktop|off\n"
    "                      play the instrument's approximate sound (PCM partials by\n"
    "                      stand-ins) through JACK, with the client's ports out_left\n"
    "                      and out_right, or the desktop's sound server (default off);\n"
    "                      with no such device it runs silent and says why\n"
    "  --no-connect        leave the JACK outputs unconnected instead of connecting\n"
    "                      them to the system's playback ports\n"
    "  --verbose           log every message received (<) and sent (>), and the\n"
    "                      messages dropped while its input queue is full (!)\n"
    "  --help              show this text\n"
    "\n"
    "Prints \"ready\" once the ports are open; SIGINT, SIGTERM or SIGHUP saves the\n"
    "state file and ends it. When the JACK server it is on shuts down, it saves the\n"
    "state file and ends with exit status 3.\n";

// error describes the first argument that was not understood.
Vd10Command ParseVd10Options(int argc, const char* const* argv, Vd10Options& options,
                             std::string& error);

} // namespace varnock
