#pragma once

#include <string>

#include "core/history/SlotRecord.h"
#include "core/select/StoreToSynth.h"

namespace varnock {

class BackupFolder;
class History;
struct MidiLink;

constexpr const char* kBackupReadFailedText =
    "The instrument did not send the old record of %s, so no backup of it can be kept. "
    "Store anyway?";
constexpr const char* kBackupWriteFailedText =
    "The backup of %s could not be written to %s. Store anyway?";
constexpr const char* kStoreNotVerifiedText =
    "%s does not hold what was stored into it. A real instrument ignores memory writes while "
    "its memory protect is on: switch it off and store again.";
constexpr const char* kStoreNotReadBackText =
    "%s could not be read back, so the store is not verified.";

// What keeps a store safe: the history that gets the step (none for a
// dialog on its own), the backups folder (none: no files) and whether the
// slot is read back and compared afterwards.
struct StoreGuards {
    History* history = nullptr;
    BackupFolder* backups = nullptr;
    bool verify = true;
};

// What to store where: source is the part (timbre) or the tone temporary
// area (tone); a patch is stored from the patch temporary area.
struct StoreTarget {
    SlotKind kind;
    int source;
    int slot;
};

// The Yes/No question (No the default) when a backup cannot be had or kept:
// format names what is overwritten, then the folder where there is one.
bool GoOnWithoutBackup(const MidiLink& link, const char* format, const std::string& what,
                       const std::string& folder = {}, void* owner = nullptr);

// Stores as StoreToSynth does, but first asks the instrument for the slot's
// whole record and keeps it in the history's step, so the store can be
// undone, and in backups. When the record cannot be had or
// kept the user is asked whether to store anyway. Verified, the slot's
// record as read back is what redo writes; a mismatch is shown and gives
// StoreResult::NotVerified.
StoreResult StoreWithBackup(const MidiLink& link, SynthMemory& memory, const StoreGuards& guards,
                            const StoreTarget& target);

} // namespace varnock
