/*
 * Runs the commands that talk to an instrument or watch a MIDI input. The device options are
 * parsed into numbers first, and the commands that transfer data then build a CommandLink, which
 * owns the ports, the paced output queue and the prompter for as long as the command runs. Send
 * and restore share SendFile, which reads the file before it opens a port; dump and backup save
 * from the instrument into a file. ReportReadBack compares a library with what the instrument
 * holds. Finding and monitoring set up their own queue or input port instead of a CommandLink.
 */
#include <cstdio>
#include <iomanip>
#include <string>

#include "core/history/ReadBack.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryLoad.h"
#include "core/library/LibrarySave.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/library/SaveData.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/Clock.h"
#include "core/midi/InstrumentFinder.h"
#include "core/midi/MidiLink.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/OutputQueue.h"
#include "core/monitor/MessageDecoder.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "core/synth/SynthMemory.h"
#include "programs/varnock-lib/Commands.h"
#include "programs/varnock-lib/ConsolePrompter.h"
#include "programs/varnock-lib/ProgressBar.h"

namespace varnock::cli {
namespace {

// Device numbers start at 0, so -1 cannot be mistaken for one.
constexpr int kNoDevice = -1;
// How long the monitor waits for input before it looks at the ring and
// whether it is to stop.
constexpr std::uint32_t kMonitorLookMs = 20;

// The link of one command, closed again when the command ends.
// The devices a command talks to, from --in, --out and --device.
struct DeviceChoice {
    int in = kNoDevice;
    int out = kNoDevice;
    std::uint8_t id = kDefaultDeviceId;
};

// Bundles what a MidiLink needs with the link itself and closes the open ports at the end of the
// scope, so a command may return early from any point after building it. Open must be called and
// must succeed before the link is used.
class CommandLink {
  public:
    CommandLink(MidiSystem& system, Clock& clock, Console& console)
        : prompter_(console), output_(system, pace_), link(ports_, output_, clock, prompter_) {}
    // Runs before any member is destroyed, so the link and the ports are still whole here. Each
    // port is tested by itself because the input may never have been asked for, or only one of the
    // two may have opened.
    ~CommandLink() {
        if (ports_.in.open) {
            CloseInput(link.system, ports_.in);
        }
        if (ports_.out.open) {
            CloseOutput(link.system, ports_.out);
        }
    }
    // The link refers to members of this very object, so a copy would have a link that points into
    // the original.
    CommandLink(const CommandLink&) = delete;
    CommandLink& operator=(const CommandLink&) = delete;

    // Opens the output, and the input unless it is kNoDevice, for the
    // device id chosen.
    bool Open(const DeviceChoice& devices) {
        link.deviceId = devices.id;
        // A real output number is required: kNoDevice would become 65535 in sixteen bits. The
        // commands that build a CommandLink make --out mandatory for that reason.
        link.outDevice = static_cast<std::uint16_t>(devices.out);
        if (devices.in == kNoDevice) {
            return OpenMidiOutput(link) == 0;
        }
        link.inDevice = static_cast<std::uint16_t>(devices.in);
        return OpenMidiPorts(link) == 0;
    }

    // Lets a command read a file with the prompter the link already uses, as RunBackup does.
    ConsolePrompter& Boxes() { return prompter_; }

  private:
    ConsolePrompter prompter_;
    MidiPorts ports_;
    SteadyPaceClock pace_;
    // Must stay below pace_: members are built in the order of declaration, and the queue is given
    // the pace clock when it is made.
    OutputQueue output_;

  public:
    MidiLink link; // made after the prompter and the ports it refers to
};

// What a backup saves: the memory slots and the system area, which the
// temporary areas are made from.
constexpr std::uint32_t kWholeInstrument = 1u << kSaveToneMemoryLow | 1u << kSaveToneMemoryHigh |
                                           1u << kSaveTimbreMemoryA | 1u << kSaveTimbreMemoryB |
                                           1u << kSaveSystem | 1u << kSavePatchMemoryA |
                                           1u << kSavePatchMemoryB;

// The device number of option name, kNoDevice when it is absent and not
// required; an error text otherwise.
std::optional<std::string> DeviceOption(const CommandLine& command, const char* name, int count,
                                        bool required, int& device) {
    // Set before anything can fail, so an absent option and a bad number both leave kNoDevice
    // rather than an old value.
    device = kNoDevice;
    const std::string* text = command.Option(name);
    if (text == nullptr) {
        return required ? std::optional<std::string>(std::string(name) + " N is required")
                        : std::nullopt;
    }
    // The highest number is one less than the count: with 3 devices 0 to 2 pass, and with none the
    // range is empty.
    const auto number = ParseNumber(*text, 0, count - 1);
    if (!number) {
        return std::string(name) + " " + *text + ": no such device (see varnock-lib ports)";
    }
    device = *number;
    return std::nullopt;
}

// Sets id to the default first, so it has a usable value when --device is absent. The cast comes
// after the range check.
std::optional<std::string> DeviceIdOption(const CommandLine& command, std::uint8_t& id) {
    id = kDefaultDeviceId;
    if (const std::string* text = command.Option("--device")) {
        const auto number = ParseNumber(*text, kMinDeviceId, kMaxDeviceId);
        if (!number) {
            return "--device takes 16 to 31";
        }
        id = static_cast<std::uint8_t>(*number);
    }
    return std::nullopt;
}

// --in and --out, both required, and --device: the first error of the three.
std::optional<std::string> BothDevicesOption(const CommandLine& command, MidiSystem& system,
                                             DeviceChoice& devices) {
    // The braces build the whole list before the loop starts, so all three parsers run, left to
    // right, and fill devices. With several errors the one for --in is told first.
    for (auto error : {DeviceOption(command, "--in", system.InputCount(), true, devices.in),
                       DeviceOption(command, "--out", system.OutputCount(), true, devices.out),
                       DeviceIdOption(command, devices.id)}) {
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

// Removes spaces at both ends and keeps those inside: for "  a b " first is 2 and last is 4, so
// three characters from position 2 give "a b". Tabs stay. Text of spaces alone has no first
// position and gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The save selection of a comma-separated list of Save Data lines.
std::optional<std::string> ParseAreas(const std::string& list, std::uint32_t& selection) {
    selection = 0;
    std::size_t start = 0;
    // The last name ends at the end of the list; start then becomes size + 1 and the loop stops.
    // The test is <= so that an empty list, or the piece after a trailing comma, is still looked
    // up as an empty name instead of being passed over.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        const std::string name = Trim(list.substr(start, comma - start));
        const int bit = SaveDataItem(name);
        if (bit < 0) {
            std::string known;
            for (std::string_view item : kSaveDataItems) {
                known += (known.empty() ? "\"" : ", \"") + std::string(item) + "\"";
            }
            return "unknown area \"" + name + "\"; the areas are " + known;
        }
        // Naming an area twice sets the same bit again and changes nothing. After an error,
        // selection may hold the bits of the names before the bad one, so callers use it only when
        // no error is returned.
        selection |= 1u << bit;
        start = comma + 1;
    }
    return std::nullopt;
}

// Why the instrument stopped answering, as far as the program can tell.
std::string NoAnswerReason(const MidiEnvironment& midi) {
    // serverGone is tested before it is called because an environment need not provide it.
    return midi.serverGone && midi.serverGone() ? "the JACK server has gone"
                                                : "no answer from the instrument";
}

// partial: the command takes --allow-partial.
std::string SaveFailure(const SaveOutcome& outcome, const MidiEnvironment& midi, bool partial) {
    switch (outcome.error) {
    case SaveError::NothingReceived:
        return "the instrument answered no request";
    case SaveError::BlockMissing:
        return partial ? "a block got no answer (--allow-partial saves the others)"
                       : NoAnswerReason(midi);
    // The remaining errors come from the system, so their text is made from the error number kept
    // in the outcome.
    default:
        break;
    }
    return SystemReason(outcome.systemError);
}

// The number printed is the position in the list, counted from 0 as --in and --out are. The
// callers pass "in " with a space so that its lines align with those of "out".
void ListDevices(Console& console, const char* kind, const std::vector<std::string>& names) {
    if (names.empty()) {
        console.out << kind << ": none\n";
    }
    for (std::size_t d = 0; d < names.size(); ++d) {
        console.out << kind << ' ' << d << ": " << names[d] << '\n';
    }
}

// Which MIDI systems were tried and could not be used: why a list is short.
void ListUnavailable(Console& console, MidiSystem& system) {
    const std::vector<std::string> reasons = system.Unavailable();
    // Joins the reasons on one line: two of them print as "not used: A, B". The line is ended
    // below only if there was a reason, so an empty list prints nothing.
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        console.out << (i == 0 ? "not used: " : ", ") << reasons[i];
    }
    if (!reasons.empty()) {
        console.out << '\n';
    }
}

// Reads library back; true when the instrument holds all of it. Each data
// set it holds otherwise is named on err; an instrument that stopped
// answering is told once.
bool ReportReadBack(const MidiLink& link, const LibraryList& library, const MidiEnvironment& midi,
                    Console& console, const char* command) {
    const ReadBackCheck check = CheckReadBack(link, library);
    // Looked at first, because without answers a list of differing data sets would say nothing
    // useful.
    if (check.silent) {
        Fail(console, std::string(command) + ": " + NoAnswerReason(midi), kExitFailed);
        return false;
    }
    for (const SynthAddress address : check.unmatched) {
        char line[96];
        // The longest command passed here is "restore", which gives about 75 characters, so the
        // line with its newline fits in 96. A much longer command name would be cut and lose the
        // newline.
        std::snprintf(line, sizeof line,
                      "varnock-lib: %s: the instrument does not hold the data set at %06X\n",
                      command, static_cast<unsigned>(address));
        console.Message() << line;
    }
    if (!check.unmatched.empty()) {
        console.Message()
            << "varnock-lib: " << command
            << ": a real instrument ignores memory writes while its memory protect is on\n";
    }
    return check.unmatched.empty();
}

// Sends the library at path, then, with verify, reads it back as a backup
// is: the exit code, told as command's.
int SendFile(const char* command, const std::string& path, const DeviceChoice& devices, bool verify,
             MidiSystem& system, const MidiEnvironment& midi, Console& console) {
    LibraryList library;
    // The code counts as failure when it is not zero, which relies on kExitOk being 0. Reading
    // first means a bad file ends the command before a port is opened.
    if (const int exit = ReadInto(library, nullptr, path, console)) {
        return exit;
    }
    CommandLink link(system, *midi.clock, console);
    if (!link.Open(devices)) {
        return Fail(console, std::string(command) + ": the MIDI devices did not open", kExitFailed);
    }
    ProgressBar progress(console, "sending");
    LoadLibrary(link.link, library, nullptr, nullptr, &progress);
    // Reading back needs the input port, so verify may only be true when devices.in is a real
    // number. A failed check still leaves the data sent, and the message says so.
    if (verify && !ReportReadBack(link.link, library, midi, console, command)) {
        return Fail(console, std::string(command) + ": " + path + " is sent but not verified",
                    kExitFailed);
    }
    console.Message() << "sent " << library.size() << " data sets" << (verify ? ", verified" : "")
                      << '\n';
    return kExitOk;
}

} // namespace

// Always ends with success once the arguments are right: having no devices is an answer, not a
// failure.
int RunPorts(const CommandLine& command, MidiSystem& system, Console& console) {
    if (!command.positional.empty()) {
        return Fail(console, "usage: varnock-lib ports", kExitUsage);
    }
    ListDevices(console, "in ", system.Inputs());
    ListDevices(console, "out", system.Outputs());
    ListUnavailable(console, system);
    return kExitOk;
}

int RunFind(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
            Console& console) {
    if (!command.positional.empty()) {
        return Fail(console, "usage: varnock-lib find", kExitUsage);
    }
    // The names are fetched once, before the search, and the numbers in the results are used as
    // positions in these two lists.
    const std::vector<std::string> ins = system.Inputs();
    const std::vector<std::string> outs = system.Outputs();
    SteadyPaceClock pace;
    OutputQueue queue(system, pace); // paced for a cable, as every other command sends
    const FindResult result = FindInstruments(queue, *midi.clock);
    // A device that does not open is only a warning; the exit code depends on whether an
    // instrument was found elsewhere.
    for (const UnopenedDevice& device : result.unopened) {
        console.Message() << "varnock-lib: find: cannot open " << (device.input ? "in " : "out ")
                          << device.device << " '" << device.name << "': "
                          << (device.reason.empty() ? MidiErrorText(device.code) : device.reason)
                          << '\n';
    }
    for (const FoundInstrument& found : result.found) {
        // The id is converted to int because an eight-bit value would be printed as a character.
        // The channel shown is one higher than the id: 16 is printed as channel 17.
        console.out << "found --out " << found.output << " --in " << found.input << " --device "
                    << int{found.deviceId} << ": " << outs[found.output] << ", " << ins[found.input]
                    << " (Sys Ex Channel " << found.deviceId + 1 << ")\n";
    }
    if (result.found.empty()) {
        return Fail(console, "find: no D-10 answered on any output and input", kExitFailed);
    }
    return kExitOk;
}

// Giving --in is what asks for verification: without it only the output is opened and nothing is
// read back.
int RunSend(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
            Console& console) {
    if (command.positional.size() != 1) {
        return Fail(console, "usage: varnock-lib send FILE --out N [--in N] [--device ID]",
                    kExitUsage);
    }
    DeviceChoice devices;
    for (auto error : {DeviceOption(command, "--out", system.OutputCount(), true, devices.out),
                       DeviceOption(command, "--in", system.InputCount(), false, devices.in),
                       DeviceIdOption(command, devices.id)}) {
        if (error) {
            return Fail(console, "send: " + *error, kExitUsage);
        }
    }
    // The same test decides whether an input is opened and whether the data is verified, so the
    // two cannot disagree.
    return SendFile("send", command.positional[0], devices, devices.in != kNoDevice, system, midi,
                    console);
}

// Checks everything that can be checked without the instrument, including the file name and a
// read-only target, before it opens a port.
int RunDump(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
            Console& console) {
    if (command.positional.size() != 1) {
        return Fail(console,
                    "usage: varnock-lib dump OUT --in N --out N --areas LIST [--comment TEXT] "
                    "[--device ID] [--allow-partial]",
                    kExitUsage);
    }
    const std::string& path = command.positional[0];
    const auto type = FileTypeForPath(path);
    DeviceChoice devices;
    std::uint32_t selection = 0;
    const std::string* areas = command.Option("--areas");
    const std::string* comment = command.Option("--comment");
    // Every entry is evaluated before the first is tested, which also fills devices and selection.
    // The order of the entries decides which error is told. Past the loop type is known to hold a
    // value, so *type is allowed below.
    for (auto error :
         {BothDevicesOption(command, system, devices),
          areas ? ParseAreas(*areas, selection)
                : std::optional<std::string>("--areas LIST is required"),
          type ? std::nullopt
               : std::optional<std::string>(path + ": the name must end in " + LibraryExtensions()),
          comment && comment->size() > static_cast<std::size_t>(kMaxSaveComment)
              ? std::optional<std::string>("the comment is longer than 128 characters")
              : std::nullopt}) {
        if (error) {
            return Fail(console, "dump: " + *error, kExitUsage);
        }
    }
    if (IsReadOnlyFile(path)) {
        return Fail(console, "dump: " + path + " is read-only; it is not replaced", kExitFailed);
    }
    CommandLink link(system, *midi.clock, console);
    if (!link.Open(devices)) {
        return Fail(console, "dump: the MIDI devices did not open", kExitFailed);
    }
    ProgressBar progress(console, "saving");
    // Without --allow-partial an unanswered block ends the save; with it the block is left out and
    // counted in skipped, which the closing line reports.
    const SaveOutcome outcome = SaveLibraryFile(
        link.link, path, *type, comment ? *comment : "", selection, &progress,
        command.Flag("--allow-partial") ? MissingBlocks::LeaveOut : MissingBlocks::EndSave);
    if (outcome.error != SaveError::Done) {
        return Fail(console, "dump: " + path + " not saved: " + SaveFailure(outcome, midi, true),
                    kExitFailed);
    }
    console.Message() << "saved " << outcome.written << " blocks";
    if (outcome.skipped > 0) {
        console.err << ", " << outcome.skipped << " left out (no answer)";
    }
    console.err << '\n';
    return kExitOk;
}

// Saves the whole instrument, then reads the new file from disk and compares that with the
// instrument, so the check covers the file itself and not just what was received.
int RunBackup(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
              Console& console) {
    if (command.positional.size() != 1) {
        return Fail(console, "usage: varnock-lib backup OUT --in N --out N [--device ID]",
                    kExitUsage);
    }
    const std::string& path = command.positional[0];
    const auto type = FileTypeForPath(path);
    DeviceChoice devices;
    for (auto error : {BothDevicesOption(command, system, devices),
                       type ? std::nullopt
                            : std::optional<std::string>(path + ": the name must end in " +
                                                         LibraryExtensions())}) {
        if (error) {
            return Fail(console, "backup: " + *error, kExitUsage);
        }
    }
    if (IsReadOnlyFile(path)) {
        return Fail(console, "backup: " + path + " is read-only; it is not replaced", kExitFailed);
    }
    CommandLink link(system, *midi.clock, console);
    if (!link.Open(devices)) {
        return Fail(console, "backup: the MIDI devices did not open", kExitFailed);
    }
    ProgressBar progress(console, "saving");
    // There is no partial mode here, and SaveFailure is told so with false, which keeps it from
    // suggesting an option this command does not take.
    const SaveOutcome outcome = SaveLibraryFile(link.link, path, *type, "", kWholeInstrument,
                                                &progress, MissingBlocks::EndSave);
    if (outcome.error != SaveError::Done) {
        return Fail(console, "backup: " + path + " not saved: " + SaveFailure(outcome, midi, false),
                    kExitFailed);
    }
    LibraryList library;
    LibraryState state{0, &link.Boxes()};
    // The comparison runs only if the file reads, since the right side of || is skipped otherwise.
    // Either failure leaves the saved file where it is.
    if (ReadLibraryFile(library, state, nullptr, path) != FileStatus::Read ||
        !ReportReadBack(link.link, library, midi, console, "backup")) {
        return Fail(console, "backup: " + path + " is saved but not verified", kExitFailed);
    }
    console.Message() << "saved " << outcome.written << " blocks, verified\n";
    return kExitOk;
}

// Asks for both devices even without --verify, unlike send. The read-back happens only when
// --verify is given.
int RunRestore(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
               Console& console) {
    if (command.positional.size() != 1) {
        return Fail(console,
                    "usage: varnock-lib restore FILE --in N --out N [--verify] [--device ID]",
                    kExitUsage);
    }
    DeviceChoice devices;
    if (auto error = BothDevicesOption(command, system, devices)) {
        return Fail(console, "restore: " + *error, kExitUsage);
    }
    return SendFile("restore", command.positional[0], devices, command.Flag("--verify"), system,
                    midi, console);
}

// Prints incoming messages until stopRequested returns true. That function is called without a
// test, so the environment must provide it, as it must the clock.
int RunMonitor(const CommandLine& command, MidiSystem& system, const MidiEnvironment& midi,
               Console& console) {
    Clock& clock = *midi.clock;
    int in = kNoDevice;
    if (!command.positional.empty()) {
        return Fail(console, "usage: varnock-lib monitor --in N", kExitUsage);
    }
    if (auto error = DeviceOption(command, "--in", system.InputCount(), true, in)) {
        return Fail(console, "monitor: " + *error, kExitUsage);
    }
    MessageRing ring;
    MonitorMidiSystem monitor(system, clock, ring);
    MidiInPort port;
    std::string reason;
    if (OpenInput(monitor, port, in, &reason) != MidiError::kNoError) {
        return Fail(console,
                    "monitor: the MIDI input did not open" + (reason.empty() ? "" : ": " + reason),
                    kExitFailed);
    }
    // Taken once the input is open; the printed times are milliseconds counted from here.
    const std::uint32_t start = clock.Milliseconds();
    DecodeContext context;
    context.direction = MessageDirection::In;
    MonitoredMessage message;
    // Empties the ring completely on each call. std::endl flushes every line, so messages show at
    // once even when the output goes to a pipe or a file.
    auto drain = [&] {
        while (ring.Pop(message)) {
            console.out << std::setw(8) << message.timeMs - start << ' '
                        << DecodeMessage(message.Bytes(), context) << std::endl;
        }
    };
    // Every message reaches the ring as it comes; the port's own queue
    // only tells when to look.
    InputMessage taken;
    while (!midi.stopRequested()) {
        // The deadline is a point in time, now plus 20 ms, so a stop request is noticed after
        // about that long on a silent input. What lands in taken is not used.
        port.Take(clock, clock.Milliseconds() + kMonitorLookMs, taken);
        drain();
    }
    CloseInput(monitor, port);
    // Picks up what arrived between the last look and the closing of the port. Closing comes first
    // so that no more can follow.
    drain();
    if (ring.Dropped() > 0) {
        console.err << ring.Dropped() << " messages dropped\n";
    }
    return kExitOk;
}

} // namespace varnock::cli
