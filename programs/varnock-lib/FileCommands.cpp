/*
 * Runs the commands that work on files alone: listing, showing, converting and decoding. Each
 * command checks its arguments first and turns the outcome into an exit code, with messages going
 * through Fail or the console. Listing, showing and converting share ReadInto, which feeds a
 * LibraryList and, for listing, a display that prints while the file is read. Converting then
 * hands the filled list to WriteLibraryFile, which commits the output only after its checks have
 * passed. Decoding takes another path and prints raw messages straight from the byte source.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/library/AtomicFileSink.h"
#include "core/library/DisplayList.h"
#include "core/library/FileByteSource.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/LibrarySave.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/MidiLink.h"
#include "core/monitor/FileMessages.h"
#include "core/monitor/MessageDecoder.h"
#include "programs/varnock-lib/Commands.h"
#include "programs/varnock-lib/ConsolePrompter.h"
#include "programs/varnock-lib/ToneReport.h"

namespace varnock::cli {
namespace {

// Prints each line as the reader makes it, so a long file shows at once.
class StreamDisplayList : public DisplayList {
  public:
    explicit StreamDisplayList(std::ostream& out) : out_(out) {}
    void AddLine(std::string_view line) override { out_ << line << '\n'; }

  private:
    // Held by reference and not owned, so the stream must outlive the display.
    std::ostream& out_;
};

// Any status other than Read and NotThisFormat counts as a read error, so a status added later
// falls there too unless it gets a case of its own.
int StatusExit(FileStatus status) {
    return status == FileStatus::Read            ? kExitOk
           : status == FileStatus::NotThisFormat ? kExitUnknownFormat
                                                 : kExitReadError;
}

// Gives the failures of a write one wording: "convert", "b.syx" and "disk full" become "convert:
// b.syx not written: disk full".
std::string NotWritten(std::string_view command, const std::string& out, const std::string& why) {
    return std::string(command) + ": " + out + " not written: " + why;
}

// Words the reason one data set was skipped. The address is widened to unsigned long to match %lx,
// and snprintf cuts the text to the buffer if it should ever be longer.
std::string LeftOutText(const LeftOutDataSet& left, const LibraryFormat& format) {
    const auto address = static_cast<unsigned long>(left.address);
    char text[128];
    switch (left.reason) {
    case LeftOutReason::DataAbove7F:
        std::snprintf(text, sizeof text,
                      "left out the data set at 0x%lx: it holds bytes above 0x7F", address);
        break;
    case LeftOutReason::AddressAbove7F:
        std::snprintf(text, sizeof text,
                      "left out the data set at 0x%lx: its address holds a byte above 0x7F",
                      address);
        break;
    case LeftOutReason::TooLong:
        std::snprintf(text, sizeof text,
                      "left out the data set at 0x%lx: its %u data bytes are more than a %s "
                      "file reads back (%d)",
                      address, static_cast<unsigned>(left.length), format.extension,
                      format.maxDataLength);
        break;
    }
    return text;
}

// Checks for exactly count positional arguments, which is 2 for convert. On success exit is left
// untouched; on failure the usage text is told and exit holds the code the caller must return.
bool OneFile(const CommandLine& command, std::size_t count, const char* usage, Console& console,
             int& exit) {
    if (command.positional.size() == count) {
        return true;
    }
    exit = Fail(console, std::string("usage: varnock-lib ") + usage, kExitUsage);
    return false;
}

} // namespace

// Reads path into library and tells any failure itself, so a caller only passes the exit code on.
// The display may be null when no lines are wanted.
int ReadInto(LibraryList& library, DisplayList* display, const std::string& path,
             Console& console) {
    // A FIFO or a device would be waited on for ever; a path that is not
    // there is the reader's read error.
    std::error_code error;
    // The overload with an error code does not throw. It follows symbolic links, so a link to a
    // regular file is accepted and a link to a FIFO is refused. When the status cannot be found
    // out, exists is false and the reader gets to report the failure.
    const std::filesystem::file_status what = std::filesystem::status(path, error);
    if (std::filesystem::exists(what) && !std::filesystem::is_regular_file(what)) {
        return Fail(console, path + ": not a regular file", kExitReadError);
    }
    ConsolePrompter prompter(console);
    LibraryState state{0, &prompter};
    const FileStatus status = ReadLibraryFile(library, state, display, path);
    if (status != FileStatus::Read) {
        return Fail(console, path + ": " + FileStatusText(status), StatusExit(status));
    }
    return kExitOk;
}

// Writes the library through a sink in a fixed order: open, write, name what was skipped, decide,
// commit. Each refusal returns before Commit, so Commit runs only for a result that is wanted as
// it stands.
int WriteLibraryFile(std::string_view command, const LibraryList& library, const std::string& out,
                     LibraryFileType type, std::uint8_t device, std::string_view comment,
                     bool allowPartial, Console& console) {
    AtomicFileSink sink(out);
    if (!sink.Open()) {
        return Fail(console, NotWritten(command, out, SystemReason(sink.Error())), kExitFailed);
    }
    const WriteLibraryResult result = WriteLibrary(library, device, type, comment, sink);
    // Fail is called here for its message and its result is dropped. The skipped sets are named
    // with --allow-partial as well, so the user learns what the file lacks.
    for (const LeftOutDataSet& left : result.skipped) {
        Fail(console, LeftOutText(left, FormatOf(type)), kExitOk);
    }
    if (!result.ok) {
        return Fail(console, NotWritten(command, out, SystemReason(sink.Error())), kExitFailed);
    }
    // One skipped set is enough to refuse. With 3 skipped of 10, nothing is committed without
    // --allow-partial, and with it the other 7 go on to the commit.
    if (!result.skipped.empty() && !allowPartial) {
        return Fail(console,
                    NotWritten(command, out,
                               std::to_string(result.skipped.size()) +
                                   " data sets cannot be written as they were read "
                                   "(--allow-partial writes the others)"),
                    kExitFailed);
    }
    // Matters with --allow-partial: if both sets of a library of two are skipped, written is 0 and
    // no file without data sets is committed.
    if (result.written == 0) {
        return Fail(console, NotWritten(command, out, "none of the data sets can be written"),
                    kExitFailed);
    }
    if (!sink.Commit()) {
        return Fail(console, NotWritten(command, out, SystemReason(sink.Error())), kExitFailed);
    }
    return kExitOk;
}

// Lines go out during the read, so a file that fails halfway has already printed its first part
// when the error code is returned.
int RunList(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 1, "list FILE", console, exit)) {
        return exit;
    }
    // Only the lines are wanted, and they are printed as the file is read.
    LibraryList library([](const LibraryEntry&) {});
    StreamDisplayList display(console.out);
    exit = ReadInto(library, &display, command.positional[0], console);
    // A readable file without data gets a message but still ends with success.
    if (exit == kExitOk && library.empty()) {
        Fail(console, command.positional[0] + ": holds no D-10 data", kExitOk);
    }
    return exit;
}

int RunShow(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 1, "show FILE", console, exit)) {
        return exit;
    }
    // Read once to know that the whole file reads, then again to print each
    // tone as it comes: nothing is printed of a file that fails, and no
    // tone is kept.
    std::size_t tones = 0;
    // The callback only counts. It captures tones by reference, which holds because the list is
    // used within this function alone.
    LibraryList counted([&tones](const LibraryEntry& entry) { tones += ToneOf(entry) ? 1 : 0; });
    exit = ReadInto(counted, nullptr, command.positional[0], console);
    if (exit != kExitOk) {
        return exit;
    }
    if (tones == 0) {
        console.Message() << "varnock-lib: " << command.positional[0] << ": no tone data\n";
        return kExitOk;
    }
    // The tone is printed inside the callback and dropped when the callback returns.
    LibraryList printed([&console](const LibraryEntry& entry) {
        if (const std::optional<LibraryTone> tone = ToneOf(entry)) {
            PrintTone(console.out, *tone);
        }
    });
    // The file may change between the two reads, so the second one has its own result and that is
    // the exit code.
    return ReadInto(printed, nullptr, command.positional[0], console);
}

// Settles the output name, the comment and the device id before any file is read, so a usage error
// costs no work. The input is read to its end before the output is opened.
int RunConvert(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 2, "convert IN OUT [--comment TEXT] [--device ID] [--allow-partial]",
                 console, exit)) {
        return exit;
    }
    const std::string& in = command.positional[0];
    const std::string& out = command.positional[1];
    const auto type = FileTypeForPath(out);
    if (!type) {
        return Fail(console, "convert: " + out + ": the name must end in " + LibraryExtensions(),
                    kExitUsage);
    }
    const std::string* comment = command.Option("--comment");
    if (comment && comment->size() > static_cast<std::size_t>(kMaxSaveComment)) {
        return Fail(console, "convert: the comment is longer than 128 characters", kExitUsage);
    }
    // Holds unless --device is given. The range check comes before the cast, and 31, the highest
    // id the message allows, fits in eight bits.
    std::uint8_t device = kDefaultDeviceId;
    if (const std::string* text = command.Option("--device")) {
        const auto id = ParseNumber(*text, kMinDeviceId, kMaxDeviceId);
        if (!id) {
            return Fail(console, "convert: --device takes 16 to 31", kExitUsage);
        }
        device = static_cast<std::uint8_t>(*id);
    }
    LibraryList library;
    exit = ReadInto(library, nullptr, in, console);
    if (exit != kExitOk) {
        return exit;
    }
    if (library.empty()) {
        return Fail(console,
                    "convert: " + in + " holds no D-10 data sets; " + out + " is not written",
                    kExitFailed);
    }
    if (IsReadOnlyFile(out)) {
        return Fail(console, "convert: " + out + " is read-only; it is not replaced", kExitFailed);
    }
    // The comment is passed as a view. When the option is absent the view refers to an empty
    // temporary string that lives until this call returns, so WriteLibraryFile must not keep it.
    return WriteLibraryFile("convert", library, out, *type, device, comment ? *comment : "",
                            command.Flag("--allow-partial"), console);
}

// Prints each message as the reader hands it over, so the lines before a read failure stay
// printed.
int RunDecode(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 1, "decode FILE", console, exit)) {
        return exit;
    }
    const std::string& path = command.positional[0];
    FileByteSource file(path);
    // Stands when the file does not open, so that case is reported as a read error without a
    // branch of its own.
    FileStatus status = FileStatus::ReadError;
    if (file.IsOpen()) {
        status = ReadFileMessages(file, [&](std::span<const std::uint8_t> message) {
            console.out << DecodeMessage(message) << '\n';
        });
    }
    if (status != FileStatus::Read) {
        return Fail(console, path + ": " + FileStatusText(status), StatusExit(status));
    }
    return kExitOk;
}

} // namespace varnock::cli
