#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "core/library/TemporaryFiles.h"
#include "core/midi/Clock.h"
#include "drivers/host/HostMidiSystem.h"
#include "drivers/jack/JackClient.h"
#include "programs/varnock-lib/Commands.h"

namespace {

// A signal handler may portably write little more than a flag of this type.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    interrupted = 1;
}

// As in the editor: VARNOCK_WIRE_TIMING=0 for a device that needs no pacing.
bool WireTimingWanted() {
    const char* wanted = std::getenv("VARNOCK_WIRE_TIMING");
    return wanted == nullptr || std::string_view(wanted) != "0";
}

bool JackServerRunning() {
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    return varnock::JackClient::ListPorts("varnock-lib", sources, destinations) == 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace varnock;
    RemoveTemporaryFilesOnSignals();
    SteadyClock clock;
    cli::MidiEnvironment midi;
    midi.clock = &clock;
    bool jackWasRunning = false;
    midi.open = [&jackWasRunning]() -> std::unique_ptr<MidiSystem> {
        auto system = std::make_unique<HostMidiSystem>("varnock-lib");
        // After the system: its JACK client answers, no second one is opened.
        jackWasRunning = JackServerRunning();
        system->SetPacing(WireTimingWanted());
        return system;
    };
    midi.serverGone = [&jackWasRunning] { return jackWasRunning && !JackServerRunning(); };
    // Only the monitor runs until Ctrl+C; every other command stops at once,
    // and writes its output in blocks rather than a locked write per value.
    if (argc > 1 && std::string(argv[1]) == "monitor") {
        std::signal(SIGINT, OnInterrupt);
    } else {
        std::ios::sync_with_stdio(false);
    }
    midi.stopRequested = [] { return interrupted != 0; };
    cli::Console console{std::cout, std::cerr};
    console.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    try {
        return cli::RunVarnockLib(std::vector<std::string>(argv + 1, argv + argc), midi, console);
    } catch (const std::exception& e) {
        return cli::Fail(console, e.what(), cli::kExitFailed);
    }
}
