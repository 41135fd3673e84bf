#pragma once

#include "core/history/SlotRecord.h"

namespace varnock {

class BackupFolder;
class History;
struct MidiLink;

// Also kStoreDone and kStoreBadArgument.
constexpr int kStoreCancelled = 2; // the user chose not to store without a backup

constexpr const char* kBackupReadFailedText =
    "The instrument did not send the old record of %s, so no backup of it can be kept. "
    "Store anyway?";
constexpr const char* kBackupWriteFailedText =
    "The backup of %s could not be written to %s. Store anyway?";

// What to store where: source is the part (timbre) or the tone temporary
// area (tone); a patch is stored from the patch temporary area.
struct StoreTarget {
    SlotKind kind;
    int source;
    int slot;
};

// Stores as StoreToSynth does, but first asks the instrument for the slot's
// whole record and keeps it in the history's step, so the store can be
// undone, and in backups (when given). Without a history (a dialog on its
// own) the record still goes to backups. When the record cannot be had or
// kept the user is asked whether to store anyway.
int StoreWithBackup(const MidiLink& link, SynthMemory& memory, History* history,
                    BackupFolder* backups, const StoreTarget& target);

} // namespace varnock
