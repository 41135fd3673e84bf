#pragma once

#include <cstdint>
#include <string>

#include "core/history/BackedUpStore.h"

namespace varnock {

class EditorRefresher;
class LibraryList;
class TransferProgress;
struct MidiLink;
struct SynthMemory;

// Also LoadLibrary's results and kLoadNotVerified.
// The user chose not to load without a backup, or stopped the backup.
constexpr int kLoadCancelled = 1;

constexpr const char* kLoadBackupReadFailedText =
    "The instrument did not send what %s overwrites, so no backup of it can be kept. "
    "Load anyway?";
constexpr const char* kLoadBackupStoppedText =
    "Backing up was stopped, so nothing was loaded: the instrument is as it was.";
constexpr const char* kLoadBackupWriteFailedText =
    "The backup of what %s overwrites could not be written to %s. Load anyway?";

// A library to load and where it came from.
struct LoadSource {
    const LibraryList& library;
    std::string fileName; // names the step and the backup file
};

// Who follows a load: the editor to redraw, the progress of the backup and
// the sending and of the read back into the image, and the window owning
// the boxes.
struct LoadWatchers {
    EditorRefresher* refresher = nullptr;
    TransferProgress* progress = nullptr;
    TransferProgress* reread = nullptr;
    void* owner = nullptr;
};

// Loads as LoadLibrary does, but first asks the instrument for every area
// the library overwrites and keeps those bytes in one history step
// ("Load D5__ORIG.MID"), so undo writes back what the load changed, and in
// one backup file. When they cannot be had or kept the user is asked
// whether to load anyway; a backup stopped through progress loads nothing. Verified, a mismatch is
// shown and gives kLoadNotVerified.
int LoadWithBackup(MidiLink& link, SynthMemory& memory, const StoreGuards& guards,
                   const LoadSource& source, const LoadWatchers& watchers);

} // namespace varnock
