#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/varnock-lib/CommandLine.h"

namespace varnock {
class Clock;
class MidiSystem;
} // namespace varnock

namespace varnock::cli {

constexpr int kExitOk = 0;
constexpr int kExitUnknownFormat = 1; // the same numbers as the readers' statuses
constexpr int kExitReadError = 2;
constexpr int kExitFailed = 3;
constexpr int kExitUsage = 64;

// What the MIDI subcommands run on; the real program opens the machine's drivers, tests
// give fakes.
struct MidiEnvironment {
    std::function<std::unique_ptr<MidiSystem>()> open;
    Clock* clock = nullptr;
};

// varnock-lib's arguments after the program name; returns the exit code.
int RunVarnockLib(const std::vector<std::string>& args, const MidiEnvironment& midi,
                  Console& console);

int RunList(const CommandLine& command, Console& console);
int RunShow(const CommandLine& command, Console& console);
int RunConvert(const CommandLine& command, Console& console);
int RunPorts(const CommandLine& command, MidiSystem& system, Console& console);
int RunSend(const CommandLine& command, MidiSystem& system, Clock& clock, Console& console);
int RunDump(const CommandLine& command, MidiSystem& system, Clock& clock, Console& console);

// "varnock-lib: <what>" on the error stream; returns code.
int Fail(Console& console, const std::string& what, int code);

} // namespace varnock::cli
