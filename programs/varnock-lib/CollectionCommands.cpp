/*
 * Implements the index, search and export subcommands over the collection index. Each one checks
 * its arguments before opening the index through OpenIndex, so a usage mistake never touches it.
 * The ids in the first column of search are the ones export takes. Records and counts go to the
 * console's out, failures go through Fail, and the value returned is the exit code.
 */
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/collection/RecordLibrary.h"
#include "core/library/LibraryList.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/MidiLink.h"
#include "programs/varnock-lib/Commands.h"
#include "programs/varnock-lib/ProgressBar.h"

namespace varnock::cli {
namespace {

// Returns an exit code, not a collection result. With rebuild set, a failed Open is not final,
// since the result of Rebuild replaces it. If Path() is empty there is no rebuild and the result
// of Open stands. The hint about --rebuild is added only when the user has not already asked for
// it.
int OpenIndex(CollectionIndex& index, bool rebuild, Console& console) {
    int result = index.Open(DefaultCollectionPath());
    if (rebuild && !index.Path().empty()) {
        result = index.Rebuild();
    }
    if (result != kCollectionOk) {
        return Fail(console, index.Error() + (rebuild ? "" : " (index --rebuild DIR... does)"),
                    kExitFailed);
    }
    return kExitOk;
}

std::string Hex(std::uint64_t value) {
    // Sixteen hex digits and the terminating null. Leading zeros keep the width fixed.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// id, kind, name, position, copies, sound digest, file: tab-separated so
// that names with spaces stay one field.
void PrintRecord(std::ostream& out, const IndexedRecord& record) {
    out << record.id << '\t' << RecordKindWord(record.kind) << '\t' << record.name << '\t'
        << record.position << '\t' << record.copies << '\t' << Hex(record.soundPrint) << '\t'
        << record.path << '\n';
}

// Collects ids from the arguments after the first and from --ids. There must be at least one
// positional argument, because begin() + 1 is taken unchecked; RunExport tests that first. One bad
// id fails the whole list, and so does having none.
bool ParseIds(const CommandLine& command, std::vector<std::int64_t>& ids) {
    std::vector<std::string> texts(command.positional.begin() + 1, command.positional.end());
    if (const std::string* list = command.Option("--ids")) {
        std::size_t from = 0;
        // The "<=" also visits the empty piece after a trailing comma: "3,7," gives "3", "7" and
        // "", and ParseNumber refuses the last.
        while (from <= list->size()) {
            // Without a further comma, find returns npos. Capping it at the size makes the last
            // piece run to the end and sets from past it, which ends the loop.
            const std::size_t comma = std::min(list->find(',', from), list->size());
            texts.push_back(list->substr(from, comma - from));
            from = comma + 1;
        }
    }
    for (const std::string& text : texts) {
        // ParseNumber works in int, so a larger id is refused although the list holds 64-bit
        // values.
        const auto id = ParseNumber(text, 1, std::numeric_limits<int>::max());
        if (!id) {
            return false;
        }
        ids.push_back(*id);
    }
    return !ids.empty();
}

} // namespace

int RunIndex(const CommandLine& command, Console& console) {
    if (command.positional.empty()) {
        return Fail(console, "usage: varnock-lib index DIR... [--rebuild]", kExitUsage);
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, command.Flag("--rebuild"), console); exit != kExitOk) {
        return exit;
    }
    ProgressBar bar(console.err, "index");
    const ScanResult result = ScanFolders(index, command.positional, [&](const ScanProgress& p) {
        bar.Progress(p.filesDone, p.filesFound);
        return true;
    });
    if (result.result != kCollectionOk) {
        return Fail(console, index.Error(), kExitFailed);
    }
    // An unreadable folder does not suppress the summary: each is reported, the counts are still
    // printed, and the exit code at the end tells of the failure.
    for (const std::string& folder : result.missingFolders) {
        Fail(console, "index: " + folder + ": not a folder that can be read", kExitFailed);
    }
    console.out << result.added << " added, " << result.changed << " changed, " << result.unchanged
                << " unchanged, " << result.removed << " removed, " << result.unread
                << " not read\n";
    return result.missingFolders.empty() ? kExitOk : kExitFailed;
}

int RunSearch(const CommandLine& command, Console& console) {
    // The search text is a single argument, so two unquoted words get the usage message.
    if (command.positional.size() > 1) {
        return Fail(console,
                    "usage: varnock-lib search [TEXT] [--kind KIND] [--dups] [--favourites]",
                    kExitUsage);
    }
    RecordQuery query;
    query.text = command.positional.empty() ? "" : command.positional[0];
    query.duplicatesOnly = command.Flag("--dups");
    query.favouritesOnly = command.Flag("--favourites");
    if (const std::string* word = command.Option("--kind")) {
        RecordKind kind{};
        if (!RecordKindFromWord(*word, kind)) {
            return Fail(console, "search: --kind takes tone, timbre, patch or system", kExitUsage);
        }
        query.kind = kind;
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, false, console); exit != kExitOk) {
        return exit;
    }
    std::vector<IndexedRecord> found;
    if (index.Search(query, found) != kCollectionOk) {
        return Fail(console, index.Error(), kExitFailed);
    }
    for (const IndexedRecord& record : found) {
        PrintRecord(console.out, record);
    }
    return kExitOk;
}

int RunExport(const CommandLine& command, Console& console) {
    std::vector<std::int64_t> ids;
    // The order matters: the empty test must come first, as ParseIds skips the first positional
    // argument without checking that it exists.
    if (command.positional.empty() || !ParseIds(command, ids)) {
        return Fail(console, "usage: varnock-lib export OUT --ids ID,ID,...", kExitUsage);
    }
    const std::string& out = command.positional[0];
    // The file name decides the format. This and the read-only test come before the index is
    // opened, so an unusable target fails early.
    const auto type = FileTypeForPath(out);
    if (!type) {
        return Fail(console, "export: " + out + ": the name must end in .syx or .mid", kExitUsage);
    }
    if (IsReadOnlyFile(out)) {
        return Fail(console, "export: " + out + " is read-only; it is not replaced", kExitFailed);
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, false, console); exit != kExitOk) {
        return exit;
    }
    std::vector<IndexedRecord> records;
    if (index.Records(ids, records) != kCollectionOk) {
        return Fail(console, "export: " + index.Error(), kExitFailed);
    }
    LibraryList library;
    AppendRecords(library, records);
    // type was tested above, so it holds a value here. The file is written under the default
    // device identifier, not one chosen by the user.
    return WriteLibraryFile("export", library, out, *type, kDefaultDeviceId, "", false, console);
}

} // namespace varnock::cli
