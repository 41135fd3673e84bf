/*
 * Turns a tone in memory into a file of one record, lets the ordinary folder scan bring that file
 * into the index, then looks up the new record by its path and sets the note on it. The steps
 * depend on each other in that order, since the note needs a record id, which the index has only
 * after the scan. Nothing is undone when a later step fails: the file stays, and another call
 * writes a second one under the next free name.
 */
#include "core/collection/FavouriteTone.h"

#include <filesystem>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/collection/RecordLibrary.h"
#include "core/library/AtomicFileSink.h"
#include "core/library/LibraryList.h"
#include "core/library/WriteLibrary.h"
#include "core/synth/MemoryMap.h"

namespace varnock {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFavouriteFolderName = "favourites";

// The name's letters and digits only, so that no name reaches outside the
// folder or needs quoting.
std::string FileStem(const ToneRecord& tone) {
    // Each run of other characters becomes one hyphen, with none at the ends: "Slap / Bass 1 "
    // gives "Slap-Bass-1". A name without letters or digits gives "tone".
    std::string stem;
    for (int i = 0; i < kToneNameLength; ++i) {
        const char c = static_cast<char>(tone[i]);
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            stem += c;
        } else if (!stem.empty() && stem.back() != '-') {
            stem += '-';
        }
    }
    while (!stem.empty() && stem.back() == '-') {
        stem.pop_back();
    }
    return stem.empty() ? std::string("tone") : stem;
}

// Tries "Lead.syx", then "Lead-2.syx", "Lead-3.syx" and so on, until a name is not taken.
fs::path FreePath(const fs::path& folder, const std::string& stem) {
    fs::path path = folder / (stem + ".syx");
    for (int n = 2; fs::exists(path); ++n) {
        path = folder / (stem + "-" + std::to_string(n) + ".syx");
    }
    return path;
}

bool WriteTone(const fs::path& path, const ToneRecord& tone, std::uint8_t deviceId) {
    IndexedRecord record;
    record.kind = RecordKind::Tone;
    record.address = kToneMemoryStart;
    record.bytes.assign(tone.begin(), tone.end());
    LibraryList library;
    AppendRecords(library, {record});
    AtomicFileSink sink(path.string());
    if (!sink.Open()) {
        return false;
    }
    const WriteLibraryResult result =
        WriteLibrary(library, deviceId, LibraryFileType::Exclusive, "", sink);
    // Commit is reached only when the one record was written.
    return result.ok && result.written == 1 && sink.Commit();
}

} // namespace

std::string FavouriteFolder(const std::string& indexPath) {
    return (fs::path(indexPath).parent_path() / kFavouriteFolderName).string();
}

int KeepFavouriteTone(CollectionIndex& index, const std::string& folder, const ToneRecord& tone,
                      std::uint8_t deviceId, const std::string& comment, std::string& written,
                      std::string& error) {
    std::error_code failed;
    // An existing folder is no error; a failure is reported below, once the path for the message
    // is known.
    fs::create_directories(folder, failed);
    const fs::path path = FreePath(folder, FileStem(tone));
    if (failed || !WriteTone(path, tone, deviceId)) {
        error = "The file " + path.string() + " cannot be written.";
        return kCollectionFailed;
    }
    const ScanResult scan = ScanFolders(index, {folder});
    std::vector<IndexedRecord> found;
    RecordQuery query;
    query.kind = RecordKind::Tone;
    query.folder = folder;
    if (scan.result != kCollectionOk || index.Search(query, found) != kCollectionOk) {
        error = index.Error();
        return kCollectionFailed;
    }
    for (const IndexedRecord& record : found) {
        if (record.path == path.string()) {
            // Set before the note, so the caller has the path even when only the note fails.
            written = record.path;
            if (index.SetNote(record.id, true, comment) != kCollectionOk) {
                error = index.Error();
                return kCollectionFailed;
            }
            return kCollectionOk;
        }
    }
    error = "The file " + path.string() + " was written but not read into the collection.";
    return kCollectionFailed;
}

} // namespace varnock
