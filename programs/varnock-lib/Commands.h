#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/library/AtomicFileSink.h"
#include "core/library/LibraryWriter.h"
#include "programs/varnock-lib/CommandLine.h"

namespace varnock {
class Clock;
class DisplayList;
class LibraryList;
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
    // True once the user asked a running monitor to stop (Ctrl+C).
    std::function<bool()> stopRequested;
    // True once the MIDI server the devices belong to has gone (JACK quit),
    // which is why the instrument no longer answers.
    std::function<bool()> serverGone;
};

// varnock-lib's arguments after the program name; returns the exit code.
int RunVarnockLib(const std::vector<std::string>& args, const MidiEnvironment& midi,
                  Console& console);

int RunList(const CommandLine& command, Console& console);
int RunShow(const CommandLine& command, Console& console);
int RunConvert(const CommandLine& command, Console& console);
int RunDecode(const CommandLine& command, Console& console);
int RunPorts(const CommandLine& command, MidiSystem& system, Console& console);
int RunFind(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
            Console& console);
int RunSend(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
            Console& console);
int RunDump(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
            Console& console);
int RunBackup(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
              Console& console);
int RunRestore(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
               Console& console);
int RunMonitor(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
               Console& console);

int RunIndex(const CommandLine& command, Console& console);
int RunSearch(const CommandLine& command, Console& console);
int RunExport(const CommandLine& command, Console& console);
int RunSimilar(const CommandLine& command, Console& console);
int RunDiff(const CommandLine& command, Console& console);
int RunRender(const CommandLine& command, Console& console);

// Reads path into library; on a failure the reader's message goes to the
// error stream. The exit code.
int ReadInto(LibraryList& library, DisplayList* display, const std::string& path, Console& console);

// Writes library to out, which is replaced only when nothing failed and
// nothing was left out but by the user's leave; the exit code. Failures are
// told as command's.
int WriteLibraryFile(std::string_view command, const LibraryList& library, const std::string& out,
                     LibraryFileType type, std::uint8_t device, std::string_view comment,
                     bool allowPartial, Console& console);

// "varnock-lib: <what>" on the error stream; returns code.
int Fail(Console& console, const std::string& what, int code);

// The system's text for errno error, or for a failure that set none.
std::string SystemReason(int error);

} // namespace varnock::cli
