#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/library/AtomicFileSink.h"
#include "core/library/DisplayList.h"
#include "core/library/FileByteSource.h"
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
    std::ostream& out_;
};

int StatusExit(FileStatus status) {
    return status == FileStatus::Read            ? kExitOk
           : status == FileStatus::NotThisFormat ? kExitUnknownFormat
                                                 : kExitReadError;
}

// Reads path into library; on a failure the reader's message goes to err.
int ReadInto(LibraryList& library, DisplayList* display, const std::string& path,
             Console& console) {
    ConsolePrompter prompter(console.err);
    LibraryState state{&library, 0, &prompter};
    const FileStatus status = ReadLibraryFile(state, display, path);
    if (status != FileStatus::Read) {
        return Fail(console, path + ": " + FileStatusText(status), StatusExit(status));
    }
    return kExitOk;
}

bool OneFile(const CommandLine& command, std::size_t count, const char* usage, Console& console,
             int& exit) {
    if (command.positional.size() == count) {
        return true;
    }
    exit = Fail(console, std::string("usage: varnock-lib ") + usage, kExitUsage);
    return false;
}

} // namespace

int RunList(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 1, "list FILE", console, exit)) {
        return exit;
    }
    LibraryList library;
    StreamDisplayList display(console.out);
    return ReadInto(library, &display, command.positional[0], console);
}

int RunShow(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 1, "show FILE", console, exit)) {
        return exit;
    }
    LibraryList library;
    exit = ReadInto(library, nullptr, command.positional[0], console);
    if (exit != kExitOk) {
        return exit;
    }
    const std::vector<LibraryTone> tones = LibraryTones(library);
    if (tones.empty()) {
        console.err << "varnock-lib: " << command.positional[0] << ": no tone data\n";
    }
    for (const LibraryTone& tone : tones) {
        PrintTone(console.out, tone);
    }
    return kExitOk;
}

int RunConvert(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 2, "convert IN OUT [--comment TEXT] [--device ID]", console, exit)) {
        return exit;
    }
    const std::string& out = command.positional[1];
    const auto type = FileTypeForPath(out);
    if (!type) {
        return Fail(console, "convert: " + out + ": the name must end in .syx or .mid", kExitUsage);
    }
    const std::string* comment = command.Option("--comment");
    if (comment && comment->size() > static_cast<std::size_t>(kMaxSaveComment)) {
        return Fail(console, "convert: the comment is longer than 128 characters", kExitUsage);
    }
    std::uint8_t device = kDefaultDeviceId;
    if (const std::string* text = command.Option("--device")) {
        const auto id = ParseNumber(*text, kMinDeviceId, kMaxDeviceId);
        if (!id) {
            return Fail(console, "convert: --device takes 16 to 31", kExitUsage);
        }
        device = static_cast<std::uint8_t>(*id);
    }
    LibraryList library;
    exit = ReadInto(library, nullptr, command.positional[0], console);
    if (exit != kExitOk) {
        return exit;
    }
    AtomicFileSink sink(out);
    if (!sink.Open()) {
        return Fail(console, out + ": " + std::strerror(sink.Error()), kExitFailed);
    }
    const WriteLibraryResult result =
        WriteLibrary(library, device, *type, comment ? *comment : "", sink);
    for (SynthAddress address : result.skipped) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "left out the data set at 0x%lx: it holds bytes above 0x7F",
                      static_cast<unsigned long>(address));
        Fail(console, text, kExitOk);
    }
    if (!result.ok || !sink.Commit()) {
        return Fail(console, out + ": " + std::strerror(sink.Error() ? sink.Error() : EIO),
                    kExitFailed);
    }
    return kExitOk;
}

int RunDecode(const CommandLine& command, Console& console) {
    int exit = kExitUsage;
    if (!OneFile(command, 1, "decode FILE", console, exit)) {
        return exit;
    }
    const std::string& path = command.positional[0];
    FileByteSource file(path);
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
