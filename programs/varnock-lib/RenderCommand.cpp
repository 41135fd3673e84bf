/*
 * Renders one tone, timbre or patch out of a library into a WAV file. The arguments are checked
 * first, so a usage failure shows before the library is read. The library is then loaded into a
 * virtual instrument, the choice is set up there, and the sound is rendered from an image taken of
 * that instrument. Each stage needs the result of the one before, and the first failure ends the
 * command with its exit code.
 */
#include <chrono>
#include <string>

#include "core/instrument/VirtualD10.h"
#include "core/library/LibraryList.h"
#include "core/sound/Phrase.h"
#include "core/sound/RenderChoice.h"
#include "core/sound/SoundImage.h"
#include "drivers/audio/WavFile.h"
#include "programs/varnock-lib/Commands.h"

namespace varnock::cli {
namespace {

constexpr const char* kRenderUsage =
    "render LIBRARY OUT.wav --tone GROUPNN|--timbre SLOT|--patch SLOT [--notes TEXT] "
    "[--rate HZ]";
// The message for a bad --rate spells out both bounds as text, so a change here needs the same
// change there.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;
constexpr int kDefaultRate = 48000;

struct KindOption {
    const char* name;
    RenderKind kind;
};
// Choice walks this table, while the usage line and its two messages list the options by hand; a
// new kind touches all of them.
constexpr KindOption kKindOptions[] = {
    {"--tone", RenderKind::Tone},
    {"--timbre", RenderKind::Timbre},
    {"--patch", RenderKind::Patch},
};

// The one choice the command line makes, or a usage failure.
std::optional<RenderChoice> Choice(const CommandLine& command, Console& console, int& exit) {
    const KindOption* given = nullptr;
    for (const KindOption& option : kKindOptions) {
        if (command.Option(option.name) != nullptr) {
            // With "--tone i05 --patch A11", given already points at the --tone row when --patch
            // is found, so the command stops here instead of picking one.
            if (given != nullptr) {
                exit =
                    Fail(console, "render: give one of --tone, --timbre and --patch", kExitUsage);
                return std::nullopt;
            }
            given = &option;
        }
    }
    if (given == nullptr) {
        exit =
            Fail(console, "render: say what to play with --tone, --timbre or --patch", kExitUsage);
        return std::nullopt;
    }
    // The lookup cannot be null: given is set only where the same lookup found a value.
    const std::string& text = *command.Option(given->name);
    const auto choice = ParseRenderChoice(given->kind, text);
    // A value that cannot be parsed still reaches the return below, with choice empty and exit set
    // for the caller.
    if (!choice) {
        exit = Fail(console,
                    "render: " + std::string(given->name) + " '" + text + "' is not " +
                        (given->kind == RenderKind::Tone ? "a tone such as i05 or a12"
                                                         : "a slot such as A11 or B88-128"),
                    kExitUsage);
    }
    return choice;
}

} // namespace

int RunRender(const CommandLine& command, Console& console) {
    if (command.positional.size() != 2) {
        return Fail(console, std::string("usage: varnock-lib ") + kRenderUsage, kExitUsage);
    }
    int exit = kExitUsage;
    const auto choice = Choice(command, console, exit);
    if (!choice) {
        return exit;
    }
    std::string error;
    const std::string* notes = command.Option("--notes");
    // The default phrase goes through the same parser as the user's text, so both follow one path
    // from here.
    const auto phrase = ParsePhrase(notes ? *notes : std::string(kDefaultPhrase), error);
    if (!phrase) {
        return Fail(console, "render: --notes: " + error, kExitUsage);
    }
    int rate = kDefaultRate;
    if (const std::string* text = command.Option("--rate")) {
        const auto parsed = ParseNumber(*text, kLowestRate, kHighestRate);
        if (!parsed) {
            return Fail(console, "render: --rate '" + *text + "' is not a rate from 8000 to 192000",
                        kExitUsage);
        }
        rate = *parsed;
    }

    LibraryList library;
    exit = ReadInto(library, nullptr, command.positional[0], console);
    if (exit != kExitOk) {
        return exit;
    }
    VirtualD10 instrument;
    LoadIntoInstrument(instrument, library);
    const int channel = PlayChoice(instrument, *choice);
    // Captured only after loading and choosing, because the image is made from the instrument's
    // memory and mode as they stand at this call.
    SoundImage image;
    CaptureSound(instrument.Memory(), instrument.Mode(), image);

    // A steady clock, so that a change of the system time cannot distort the figure. Only the
    // rendering is timed, not the writing of the file.
    const auto start = std::chrono::steady_clock::now();
    const RenderedSound sound = RenderPhrase(image, channel, *phrase, rate);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string& out = command.positional[1];
    // An empty string means the file was written; anything else is the reason it was not.
    if (std::string why = WriteWavFile(out, sound); !why.empty()) {
        return Fail(console, "render: " + out + " not written: " + why, kExitFailed);
    }
    // The left channel's sample count stands for the length: 72000 samples at 48000 Hz give 1.5 s,
    // a fraction the cast preserves.
    const double seconds = static_cast<double>(sound.left.size()) / sound.sampleRate;
    console.out << out << ": " << seconds << " s at " << rate << " Hz, rendered in " << took
                << " s\n";
    return kExitOk;
}

} // namespace varnock::cli
