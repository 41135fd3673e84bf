/*
 * Picks the subcommand named by the first argument, parses the rest against that command's table
 * row, and hands the result to the function that does the work. The row decides which options are
 * accepted, what help is printed and whether a MIDI system is opened first. Usage errors and help
 * are settled before anything is opened. The chosen function's return value becomes the exit code.
 * Names stand both in the table and in the chains of comparisons, and the two must be kept in
 * step.
 */
#include "programs/varnock-lib/Commands.h"

#include <array>
#include <cstring>
#include <string_view>

#include "core/midi/MidiSystem.h"

namespace varnock::cli {
namespace {

// What must exist before a command can run. Files commands get only the parsed arguments and the
// console; Midi needs an opened system, and MidiAndClock a non-null clock as well. ports is the
// one Midi row, so listing devices works without a clock.
enum class Needs { Files, Midi, MidiAndClock };

// One row of the table. The views point at string literals, which live as long as the program.
// help carries its own line ends, while usage has none because it is also placed inside error
// messages.
struct Subcommand {
    std::string_view name;
    std::string_view usage;
    std::string_view help;
    // Options that take a value, spelled with their dashes because the parser compares whole
    // arguments. A name listed both here and in flags would count as a flag, since flags are
    // looked up first, and its value would become a positional argument.
    std::vector<std::string_view> options;
    Needs needs;
    std::vector<std::string_view> flags = {};
};

constexpr std::string_view kProgramHelp =
    "usage: varnock-lib COMMAND [ARGS]\n"
    "A librarian for the D-10 on the command line: reads and writes .syx and\n"
    "Standard MIDI library files and moves them to and from the instrument.\n"
    "\n"
    "commands:\n"
    "  list FILE                 the file's contents, one line per data set or text\n"
    "  show FILE                 every tone in the file with all its parameters\n"
    "  convert IN OUT            rewrite a library as .syx or .mid (by OUT's name)\n"
    "  decode FILE               every message of a .syx or .mid file, decoded\n"
    "  ports                     the MIDI input and output devices\n"
    "  find                      where a D-10 answers, and its device ID\n"
    "  send FILE --out N         load a library into the instrument\n"
    "  monitor --in N            decoded lines of every message from input N\n"
    "  dump OUT --in N --out N --areas LIST\n"
    "                            save areas of the instrument into a library file\n"
    "  index DIR...              add the library files under the folders to the collection\n"
    "  search [TEXT]             the collection's records whose name holds TEXT\n"
    "  export OUT --ids LIST     write records of the collection as a library file\n"
    "  similar ID                the records that sound most like record ID\n"
    "  diff ID ID                the parameters in which two records differ\n"
    "  render FILE OUT.wav --tone|--timbre|--patch WHICH\n"
    "                            play a sound of the library into a WAV file\n"
    "\n"
    "'varnock-lib COMMAND --help' tells more about each command.\n"
    "Exit status: 0 done, 1 unknown file format, 2 read error, 3 other failure,\n"
    "64 wrong arguments.\n";

// Searched by name from the top. The count must match the rows: too many fail to compile, while
// too few leave rows at the end whose empty name would match an empty first argument. --help and
// -h are not listed, as the parser handles them for every command. An option that must be given,
// such as --out for send, looks here like one that may be left out; only the brackets in the usage
// text tell them apart.
const std::array<Subcommand, 17> kSubcommands{{
    {"list",
     "list FILE",
     "Prints what the Open Library dialog lists for FILE: a line per data set and,\n"
     "for a MIDI file, each text event in double quotes. Exit status 0 when the\n"
     "file was read, 1 for an unknown format, 2 for a read error.\n",
     {},
     Needs::Files},
    {"show",
     "show FILE",
     "Prints every tone in FILE (246-byte data sets and the first 246 bytes of\n"
     "each 256-byte tone memory slot): its name, structures, partial mute bits,\n"
     "envelope mode and, for each partial, every parameter as the tone editor\n"
     "shows it.\n",
     {},
     Needs::Files},
    {"convert",
     "convert IN OUT [--comment TEXT] [--device ID] [--allow-partial]",
     "Reads the library IN and writes its data sets to OUT, a .syx file (the\n"
     "messages back to back) or a .mid file (one track, the comment as its name),\n"
     "by OUT's extension. Messages carry device ID (16-31, default 16). OUT is\n"
     "replaced only when the whole file was written; a read-only OUT is not\n"
     "replaced. A data set OUT cannot hold as it was read (a byte above 0x7F in\n"
     "its address or data, more than 383 data bytes for .syx) is named and\n"
     "fails the command; --allow-partial writes the others. IN without any D-10\n"
     "data set fails too.\n",
     {"--comment", "--device"},
     Needs::Files,
     {"--allow-partial"}},
    {"decode",
     "decode FILE",
     "Prints every message of FILE, a .syx or a .mid file, one line each, as the\n"
     "MIDI monitor decodes it: area, position, parameter and checksum of each\n"
     "exclusive message, and every channel, system and unknown message.\n",
     {},
     Needs::Files},
    {"ports",
     "ports",
     "Lists the MIDI input and output devices with their numbers.\n",
     {},
     Needs::Midi},
    {"find",
     "find",
     "Asks on every output, paired with every input, for one byte of the\n"
     "instrument's memory with each device ID 16-31, all at once, and prints a\n"
     "line for each place a D-10 answered: the output, input and device ID\n"
     "options that reach it, as dump takes them, the ports' names and its Sys Ex\n"
     "Channel. A device that cannot be opened is named with why. Exit status 3\n"
     "when none answered.\n",
     {},
     Needs::MidiAndClock},
    {"send",
     "send FILE --out N [--in N] [--device ID]",
     "Sends every data set of the library FILE to output device N, 25 ms apart,\n"
     "with a progress bar. With --in, reads back what it sent into the memory\n"
     "slots and the system area and compares, as a verified restore does: exit\n"
     "status 3 when the instrument holds something else or does not answer.\n",
     {"--out", "--in", "--device"},
     Needs::MidiAndClock},
    {"monitor",
     "monitor --in N",
     "Prints every message that arrives on input device N as one decoded line,\n"
     "with the milliseconds since the start, until Ctrl+C.\n",
     {"--in"},
     Needs::MidiAndClock},
    {"dump",
     "dump OUT --in N --out N --areas LIST [--comment TEXT] [--device ID] [--allow-partial]",
     "Asks the instrument for the areas in LIST, comma-separated names as the\n"
     "Save Library dialog lists them (\"SYSTEM\", \"TONE MEMORY i01-i32\",\n"
     "\"TIMBRE TEMP AREA\", \"PATCH MEMORY bank A\", ...), and saves its answers\n"
     "into OUT (.syx or .mid by the name). An existing OUT is replaced only when\n"
     "the save succeeded; a read-only OUT is not replaced. A block the\n"
     "instrument does not answer ends the dump as a failure; with\n"
     "--allow-partial it is left out and the others are saved.\n",
     {"--in", "--out", "--areas", "--comment", "--device"},
     Needs::MidiAndClock,
     {"--allow-partial"}},
    {"backup",
     "backup OUT --in N --out N [--device ID]",
     "Saves what the instrument keeps, the system area and every tone, timbre\n"
     "and patch memory slot, into OUT (.syx or .mid by the name), then reads it\n"
     "all again and compares: \"verified\" when the instrument still holds it.\n",
     {"--in", "--out", "--device"},
     Needs::MidiAndClock},
    {"restore",
     "restore FILE --in N --out N [--verify] [--device ID]",
     "Sends every data set of the library FILE to the instrument, 25 ms apart.\n"
     "With --verify it reads them back and names each that the instrument does\n"
     "not hold, as when its memory protect is on.\n",
     {"--in", "--out", "--device"},
     Needs::MidiAndClock,
     {"--verify"}},
    {"index",
     "index DIR... [--rebuild]",
     "Brings the collection up to date with every file under the folders DIR,\n"
     "however deep: new and changed files are read, files gone are marked removed\n"
     "(nothing on the disk is changed). Prints how many files were added, changed,\n"
     "unchanged, removed and not read. The collection lives in\n"
     "$VARNOCK_DATA_DIR/collection.sqlite or the user's data folder; --rebuild\n"
     "throws it away first, for one that is damaged or too new: the new one is made\n"
     "beside it and replaces it only once complete, and not while another program\n"
     "has it open. Exit status 3 when the collection cannot be used or a folder\n"
     "cannot be read.\n",
     {},
     Needs::Files,
     {"--rebuild"}},
    {"search",
     "search [TEXT] [--kind KIND] [--category LIST] [--dups] [--favourites] [--null]",
     "Prints every record of the collection whose name holds TEXT in any case\n"
     "(every record without TEXT), one line each, tab-separated: id, kind, name,\n"
     "position, how many records have the same sound, the sound's digest, file.\n"
     "A backslash, tab, line end, other control character or byte that is not\n"
     "UTF-8 in a field is written as \\\\, \\t, \\n, \\r or \\xHH; with --null each\n"
     "field is written as it is and ended by a NUL byte, for scripts.\n"
     "--kind keeps tone, timbre, patch or system records; --category keeps those of\n"
     "any of the comma-separated categories in LIST (piano, e-piano, organ,\n"
     "strings, brass, winds, bass, guitar, bell, pad, lead, synth, voice, drums,\n"
     "effects), found from the names by the words of categories.txt in the\n"
     "collection's folder and the built-in ones, or as set in the Collection\n"
     "window; --dups keeps sounds found more than once, each group together;\n"
     "--favourites keeps the records marked as favourites in the Collection window.\n",
     {"--kind", "--category"},
     Needs::Files,
     {"--dups", "--favourites", "--null"}},
    {"export",
     "export OUT --ids ID,ID,...",
     "Writes the records of the collection with these ids, in the order given, to\n"
     "OUT (.syx or .mid by the name), each as one data set at its own address.\n"
     "A record whose slot an earlier one takes goes to a free slot of its area,\n"
     "and the command says where; with no free slot it fails and writes nothing.\n"
     "OUT is replaced only when the whole file was written.\n",
     {"--ids"},
     Needs::Files},
    {"similar",
     "similar ID [--limit N]",
     "Prints the N records (10 by default) of the collection of the same kind as\n"
     "record ID that sound most like it, nearest first, one line each,\n"
     "tab-separated: id, kind, name, position, likeness, file. The likeness is a\n"
     "percentage over the parameters that shape the sound (for a tone its\n"
     "structures and each partial's waveform, pitch, TVF, TVA and envelopes, as\n"
     "far as the partial is heard); names and slots are left out, so a renamed\n"
     "copy is 100%.\n",
     {"--limit"},
     Needs::Files},
    {"diff",
     "diff ID ID",
     "Prints each parameter in which the two records differ, one line each:\n"
     "where (Common, Partial 1 to 4), the parameter, and both values as the\n"
     "editor shows them, the first record's before the bar. The records are read\n"
     "from their files.\n",
     {},
     Needs::Files},
    {"render",
     "render LIBRARY OUT.wav --tone GROUPNN|--timbre SLOT|--patch SLOT [--notes TEXT] "
     "[--rate HZ]",
     "Plays a tone (--tone i05: group a, b, i or r and 1-64), a timbre (--timbre\n"
     "A11-1) or a patch (--patch A11) of LIBRARY on the built-in instrument's\n"
     "sound, after loading the library into it, and writes the result to OUT.wav\n"
     "(24-bit stereo), faster than real time and with no audio device. --notes\n"
     "gives the phrase: steps apart by spaces, notes of a chord by commas, each\n"
     "note a name such as C4, F#3 or Bb5 with an optional time (C4:0.5s, E4:250ms;\n"
     "1 s when left out); the default is \"C4:1s E4:1s G4:1s C4,E4,G4:2s\". The\n"
     "release is rendered until it has died away. --rate sets the sample rate\n"
     "(8000-192000, default 48000). The sound is an approximation of the\n"
     "instrument's, and PCM partials play stand-ins made from the waves' names.\n",
     {"--tone", "--timbre", "--patch", "--notes", "--rate"},
     Needs::Files},
}};

// Opens the MIDI system and runs the command on it, once the caller has parsed the arguments and
// ruled out Files rows. The functions get a reference, not ownership: the system outlives their
// call and is destroyed when this returns.
int RunWithMidi(const Subcommand& sub, const CommandLine& command, const MidiEnvironment& midi,
                Console& console) {
    // open may be an empty function, and calling one throws, so it is tested first. An empty open
    // and a null result end in the same failure below.
    std::unique_ptr<MidiSystem> system = midi.open ? midi.open() : nullptr;
    if (!system || (sub.needs == Needs::MidiAndClock && midi.clock == nullptr)) {
        return Fail(console, "no MIDI system available", kExitFailed);
    }
    if (sub.name == "ports") {
        return RunPorts(command, *system, console);
    }
    if (sub.name == "monitor") {
        // midi is const, so the default for stopRequested goes into a copy. With it, a missing
        // function reads as "not asked to stop", where calling an empty one would throw
        // std::bad_function_call. serverGone is passed on as it came, possibly empty.
        MidiEnvironment monitor = midi;
        if (!monitor.stopRequested) {
            monitor.stopRequested = [] { return false; };
        }
        return RunMonitor(command, *system, monitor, console);
    }
    if (sub.name == "find") {
        return RunFind(command, *system, midi, console);
    }
    if (sub.name == "send") {
        return RunSend(command, *system, midi, console);
    }
    if (sub.name == "backup") {
        return RunBackup(command, *system, midi, console);
    }
    if (sub.name == "restore") {
        return RunRestore(command, *system, midi, console);
    }
    // What is left is dump. A new MIDI row without its own branch above would run as a dump, so
    // add both together.
    return RunDump(command, *system, midi, console);
}

} // namespace

// The program's name is added here, so what starts with the subcommand or the problem itself.
// Message() keeps the text off a half-drawn progress bar's line.
int Fail(Console& console, const std::string& what, int code) {
    console.Message() << "varnock-lib: " << what << '\n';
    return code;
}

std::string SystemReason(int error) {
    // errno can be 0 after a failed stream write, and strerror(0) would then describe success. The
    // std::string takes a copy at once, because a later strerror call may overwrite the text.
    return error != 0 ? std::strerror(error) : "a write failed";
}

// For {"search", "bell", "--kind", "tone", "--dups"} the search row is found, and its function
// gets the positional "bell", the option --kind with "tone" and the flag --dups.
int RunVarnockLib(const std::vector<std::string>& args, const MidiEnvironment& midi,
                  Console& console) {
    // A missing command is a usage error, so the help goes to err with exit code 64 and out stays
    // empty; the same text when asked for goes to out with 0. The test also makes args[0] valid
    // below.
    if (args.empty()) {
        console.err << kProgramHelp;
        return kExitUsage;
    }
    // Only the first argument counts here: "help send" prints this general text, while "send
    // --help" reaches the row's own.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        console.out << kProgramHelp;
        return kExitOk;
    }
    // Every path past the name check returns, so the loop runs to its end only for an unknown
    // name.
    for (const Subcommand& sub : kSubcommands) {
        if (sub.name != args[0]) {
            continue;
        }
        CommandLine command;
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // A value here is the error text. "send --out" gives "varnock-lib: send: option --out
        // needs a value", the usage in brackets and exit code 64. Positional arguments are not
        // counted, so diff with a single ID passes this point.
        if (auto error = ParseCommandLine(rest, sub.options, command, sub.flags)) {
            return Fail(console,
                        std::string(sub.name) + ": " + *error + " (usage: varnock-lib " +
                            std::string(sub.usage) + ")",
                        kExitUsage);
        }
        // Tested after the parse errors, so "send --help --bogus" reports the unknown option, but
        // before any device is opened, so "send --help" works with no file and no MIDI system.
        if (command.help) {
            console.out << "usage: varnock-lib " << sub.usage << "\n" << sub.help;
            return kExitOk;
        }
        // This has to come before the comparisons below, which know no MIDI names and would let
        // them fall through to convert.
        if (sub.needs != Needs::Files) {
            return RunWithMidi(sub, command, midi, console);
        }
        if (sub.name == "list") {
            return RunList(command, console);
        }
        if (sub.name == "decode") {
            return RunDecode(command, console);
        }
        if (sub.name == "index") {
            return RunIndex(command, console);
        }
        if (sub.name == "search") {
            return RunSearch(command, console);
        }
        if (sub.name == "export") {
            return RunExport(command, console);
        }
        if (sub.name == "similar") {
            return RunSimilar(command, console);
        }
        if (sub.name == "diff") {
            return RunDiff(command, console);
        }
        if (sub.name == "render") {
            return RunRender(command, console);
        }
        // Only show and convert get this far. Another Files row without a branch would run as
        // convert, which writes a file, so a new row needs its comparison above.
        return sub.name == "show" ? RunShow(command, console) : RunConvert(command, console);
    }
    // Names match exactly and by case, so "List" ends here, as does an option put before the
    // command, such as --device.
    return Fail(console, "unknown command '" + args[0] + "' (see varnock-lib --help)", kExitUsage);
}

} // namespace varnock::cli
