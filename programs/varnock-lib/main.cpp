#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/midi/Clock.h"
#include "drivers/host/HostMidiSystem.h"
#include "programs/varnock-lib/Commands.h"

int main(int argc, char** argv) {
    using namespace varnock;
    SteadyClock clock;
    cli::MidiEnvironment midi;
    midi.clock = &clock;
    midi.open = [&clock]() -> std::unique_ptr<MidiSystem> {
        return std::make_unique<HostMidiSystem>(clock, "varnock-lib");
    };
    cli::Console console{std::cout, std::cerr};
    try {
        return cli::RunVarnockLib(std::vector<std::string>(argv + 1, argv + argc), midi, console);
    } catch (const std::exception& e) {
        return cli::Fail(console, e.what(), cli::kExitFailed);
    }
}
