/*
 * Carries out the index, search, export, similar and diff commands on the record collection. Each
 * command checks its arguments before it opens the index, so a usage error never touches the
 * collection, and only index opens it for writing. Errors go through Fail, whose result becomes
 * the exit code; where that result is dropped the message is a notice and the command goes on.
 * Search and similar print through PrintFields, which keeps each record on one line.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/collection/RecordDiff.h"
#include "core/collection/RecordLibrary.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/MidiLink.h"
#include "programs/varnock-lib/Commands.h"
#include "programs/varnock-lib/ProgressBar.h"

namespace varnock::cli {
namespace {

// Adds the rebuild hint only when the index says a rebuild would help. Category problems are
// passed on as notices and do not stop the command.
int OpenIndex(CollectionIndex& index, CollectionAccess access, Console& console) {
    if (index.Open(DefaultCollectionPath(), access) != kCollectionOk) {
        return Fail(console,
                    index.Error() + (index.RebuildHelps() ? " (index --rebuild DIR... does)" : ""),
                    kExitFailed);
    }
    for (const std::string& problem : index.CategoryProblems()) {
        Fail(console, problem, kExitOk);
    }
    return kExitOk;
}

// "bass,piano": the categories, or false for a word that names none.
bool ParseCategories(const std::string& list, CategorySet& set) {
    // The min turns "not found" into the end of the list. For "bass,piano" the words are 0 to 4
    // and 5 to 10; from then becomes 11 and the loop ends. An empty word, as after a trailing
    // comma, is looked up like any other.
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        Category category{};
        if (!CategoryFromWord(list.substr(from, comma - from), category)) {
            return false;
        }
        // Added as the words are read, so after a false return set can hold the categories before
        // the bad word.
        set |= CategoryBit(category);
        from = comma + 1;
    }
    return set != 0;
}

int RebuildIndex(CollectionIndex& index, Console& console) {
    // The result is left unchecked because an index that does not open may be the very reason to
    // rebuild. NotesReadable and Path are asked after this call, and Rebuild's result decides
    // whether the command goes on.
    index.Open(DefaultCollectionPath());
    if (!index.NotesReadable()) {
        Fail(console,
             "index: the favourites and comments in " + index.Path() +
                 " cannot be read; the rebuilt collection starts without them",
             kExitOk);
    }
    if (index.Rebuild() != kCollectionOk) {
        return Fail(console, index.Error(), kExitFailed);
    }
    for (const std::string& problem : index.CategoryProblems()) {
        Fail(console, problem, kExitOk);
    }
    return kExitOk;
}

// The bytes of the UTF-8 character text begins with; 0 when it begins with
// none.
std::size_t Utf8Length(std::string_view text) {
    // text must not be empty. The first byte gives the length: 0xC3 starts two bytes, 0xE2 three.
    // Bytes 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms,
    // and from 0xF5 on the code point would be too large.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Every byte after the first must have the bits 10 on top.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const auto second = static_cast<unsigned char>(length > 1 ? text[1] : 0);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

std::string Hex(std::uint64_t value) {
    std::string text(16, '0');
    // Fills the digits from the right and leaves the zeros in front, so the width is always 16:
    // 0x2F gives fourteen zeros and then 2f.
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit, value >>= 4) {
        *digit = "0123456789abcdef"[value & 0xF];
    }
    return text;
}

// A field as one line's worth of text: tabs, line ends, backslashes, other
// control characters and bytes that are not UTF-8 escaped, so that a file
// name cannot break the line into others or into more fields.
void AppendEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Plain ASCII takes the short way and skips the UTF-8 check. The backslash is kept out of
        // it because it starts every escape and must be doubled to stay readable.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text.substr(i));
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F || length == 0) {
            // Backslash, x, two digits and the NUL fill the five bytes exactly. The byte 0x07 is
            // written as \x07.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out.append(text.substr(i, length));
            // Steps over the whole character; the continue skips the single step below, which
            // would land inside the next one.
            i += length;
            continue;
        }
        // An escape stands for one byte, so after an invalid byte the check starts afresh at the
        // very next one.
        ++i;
    }
}

// One write a line: a stream insert a field would cost more than the search.
void PrintFields(std::ostream& out, std::initializer_list<std::string_view> fields, bool null) {
    // Kept between calls for its capacity, so a long result does not allocate a new buffer for
    // every line.
    thread_local std::string line;
    line.clear();
    std::size_t i = 0;
    for (std::string_view field : fields) {
        if (null) {
            // The last field gets its NUL too and nothing else marks the end of a record, so a
            // reader has to count the fields.
            line.append(field) += '\0';
        } else {
            AppendEscaped(line, field);
            // A tab follows every field but the last, which gets the line end.
            line += ++i < fields.size() ? '\t' : '\n';
        }
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// id, kind, name, position, copies, sound digest, file: tab-separated and
// escaped, or with null each field as it is and ended by a NUL.
void PrintRecord(std::ostream& out, const IndexedRecord& record, bool null) {
    // The views point into temporary strings that live until this call has returned; PrintFields
    // must not keep them.
    PrintFields(out,
                {std::to_string(record.id), RecordKindWord(record.kind), record.name,
                 record.position, std::to_string(record.copies), Hex(record.soundPrint),
                 record.path},
                null);
}

// Rounds to one decimal: 93.46 becomes 93.5%.
std::string Percent(double likeness) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", likeness);
    return text;
}

// Record ids: the texts, then the comma-separated list if there is one.
bool ParseIds(std::vector<std::string> texts, const std::string* list,
              std::vector<std::int64_t>& ids) {
    // texts is a copy, so the list's parts can be appended to it. They come after the texts given,
    // and order and duplicates are kept.
    if (list) {
        std::size_t from = 0;
        while (from <= list->size()) {
            const std::size_t comma = std::min(list->find(',', from), list->size());
            texts.push_back(list->substr(from, comma - from));
            from = comma + 1;
        }
    }
    for (const std::string& text : texts) {
        std::int64_t id = 0;
        // from_chars stops at the first character that is no digit, so comparing end rejects
        // "12x". It does accept a minus sign, hence the test for ids below 1. An empty part, as in
        // "3,,5", or a number too large for 64 bits fails the whole list.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || id < 1) {
            return false;
        }
        ids.push_back(id);
    }
    return !ids.empty();
}

} // namespace

int RunIndex(const CommandLine& command, Console& console) {
    if (command.positional.empty()) {
        return Fail(console, "usage: varnock-lib index DIR... [--rebuild]", kExitUsage);
    }
    CollectionIndex index;
    // Both ways leave the index open for the scan that follows.
    const int opened = command.Flag("--rebuild")
                           ? RebuildIndex(index, console)
                           : OpenIndex(index, CollectionAccess::ReadWrite, console);
    if (opened != kExitOk) {
        return opened;
    }
    ProgressBar bar(console, "index");
    const ScanResult result = ScanFolders(index, command.positional, [&](const ScanProgress& p) {
        bar.Progress(p.filesDone, p.filesFound);
        return true;
    });
    if (result.result != kCollectionOk) {
        return Fail(console, index.Error(), kExitFailed);
    }
    // Folders that could not be read are named after the scan. The totals still appear, but the
    // exit code reports the failure.
    for (const std::string& folder : result.missingFolders) {
        Fail(console, "index: " + folder + ": not a folder that can be read", kExitFailed);
    }
    console.out << result.added << " added, " << result.changed << " changed, " << result.unchanged
                << " unchanged, " << result.removed << " removed, " << result.unread
                << " not read\n";
    return result.missingFolders.empty() ? kExitOk : kExitFailed;
}

int RunSearch(const CommandLine& command, Console& console) {
    if (command.positional.size() > 1) {
        return Fail(console,
                    "usage: varnock-lib search [TEXT] [--kind KIND] [--category LIST] [--dups]"
                    " [--favourites] [--null]",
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
    // Without the option the query's categories stay as they are. A bad word is answered with the
    // full list, built from the Category values 0 to kCategoryCount - 1, which must therefore have
    // no gaps.
    if (const std::string* list = command.Option("--category");
        list && !ParseCategories(*list, query.categories)) {
        std::string words;
        for (int i = 0; i < kCategoryCount; ++i) {
            words += (i ? ", " : "") + std::string(CategoryWord(static_cast<Category>(i)));
        }
        return Fail(console, "search: --category takes " + words, kExitUsage);
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, CollectionAccess::ReadOnly, console); exit != kExitOk) {
        return exit;
    }
    const bool null = command.Flag("--null");
    // Each record is printed as it arrives and none are collected, so lines may already be out
    // when the search reports a failure.
    const int searched = index.Search(
        query, [&](IndexedRecord&& record) { PrintRecord(console.out, record, null); });
    if (searched != kCollectionOk) {
        return Fail(console, index.Error(), kExitFailed);
    }
    return kExitOk;
}

int RunExport(const CommandLine& command, Console& console) {
    std::vector<std::int64_t> ids;
    // The empty test must come first, as begin() + 1 needs at least one argument. Ids may follow
    // OUT, come from --ids, or both; those after OUT are taken first.
    if (command.positional.empty() ||
        !ParseIds({command.positional.begin() + 1, command.positional.end()},
                  command.Option("--ids"), ids)) {
        return Fail(console, "usage: varnock-lib export OUT --ids ID,ID,...", kExitUsage);
    }
    const std::string& out = command.positional[0];
    // The name's ending alone chooses the format, so an unknown one is refused before any record
    // is read.
    const auto type = FileTypeForPath(out);
    if (!type) {
        return Fail(console, "export: " + out + ": the name must end in " + LibraryExtensions(),
                    kExitUsage);
    }
    if (IsReadOnlyFile(out)) {
        return Fail(console, "export: " + out + " is read-only; it is not replaced", kExitFailed);
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, CollectionAccess::ReadOnly, console); exit != kExitOk) {
        return exit;
    }
    std::vector<IndexedRecord> records;
    if (index.Records(ids, records) != kCollectionOk) {
        return Fail(console, "export: " + index.Error(), kExitFailed);
    }
    // Must succeed before the library is filled: when a record is refused, the command ends with
    // nothing written. Records that were moved are only reported.
    const RecordPlacement placement = PlaceRecords(records);
    if (!placement.ok) {
        return Fail(console, "export: " + placement.refused, kExitFailed);
    }
    for (const std::string& moved : placement.moved) {
        Fail(console, "export: " + moved, kExitOk);
    }
    LibraryList library;
    AppendRecords(library, records);
    return WriteLibraryFile("export", library, out, *type, kDefaultDeviceId, "", false, console);
}

int RunSimilar(const CommandLine& command, Console& console) {
    std::vector<std::int64_t> ids;
    // Holds 10 when --limit is absent. A value that is no number from 1 to 100000 leaves it empty,
    // which the check below answers with the usage line.
    std::optional<int> limit = 10;
    if (const std::string* text = command.Option("--limit")) {
        limit = ParseNumber(*text, 1, 100000);
    }
    // One argument gives exactly one id, since "1,2" does not parse as a number; ids[0] is
    // therefore there to use.
    if (command.positional.size() != 1 || !ParseIds(command.positional, nullptr, ids) || !limit) {
        return Fail(console, "usage: varnock-lib similar ID [--limit N]", kExitUsage);
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, CollectionAccess::ReadOnly, console); exit != kExitOk) {
        return exit;
    }
    std::vector<SimilarRecord> found;
    if (index.Similar(ids[0], static_cast<std::size_t>(*limit), found) != kCollectionOk) {
        return Fail(console, "similar: " + index.Error(), kExitFailed);
    }
    for (const SimilarRecord& similar : found) {
        const IndexedRecord& record = similar.record;
        // Six fields, with the likeness where search prints the copies and the sound digest.
        PrintFields(console.out,
                    {std::to_string(record.id), RecordKindWord(record.kind), record.name,
                     record.position, Percent(similar.likeness), record.path},
                    false);
    }
    return kExitOk;
}

int RunDiff(const CommandLine& command, Console& console) {
    std::vector<std::int64_t> ids;
    if (command.positional.size() != 2 || !ParseIds(command.positional, nullptr, ids)) {
        return Fail(console, "usage: varnock-lib diff ID ID", kExitUsage);
    }
    CollectionIndex index;
    if (int exit = OpenIndex(index, CollectionAccess::ReadOnly, console); exit != kExitOk) {
        return exit;
    }
    std::vector<IndexedRecord> records;
    if (index.Records(ids, records) != kCollectionOk) {
        return Fail(console, "diff: " + index.Error(), kExitFailed);
    }
    // DiffRecords reads both byte blocks as one kind, so the kinds must match first.
    if (records[0].kind != records[1].kind) {
        return Fail(console,
                    "diff: a " + std::string(RecordKindWord(records[0].kind)) + " and a " +
                        std::string(RecordKindWord(records[1].kind)) +
                        " hold no parameters in common",
                    kExitFailed);
    }
    // One line for each difference. When there are none nothing is printed, and the exit code is
    // the same either way.
    for (const ParameterDifference& difference :
         DiffRecords(records[0].kind, records[0].bytes, records[1].bytes)) {
        console.out << difference.part << ": " << difference.parameter << ": " << difference.first
                    << " | " << difference.second << '\n';
    }
    return kExitOk;
}

} // namespace varnock::cli
