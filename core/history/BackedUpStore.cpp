/*
 * Stores one edited patch, timbre or tone into a memory slot of the instrument in such a way that
 * undo can bring the old contents back. StoreWithBackup drives the rest, and a single SlotRecord
 * travels through it: before is filled from the instrument ahead of the store, after starts as
 * what the image knows and is replaced by what is read back. The user can still back out while the
 * backup is being made, but not once the store is sent. The record ends up in the history step,
 * where undo and redo take their bytes from.
 */
#include "core/history/BackedUpStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "core/history/BackupFolder.h"
#include "core/history/History.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/select/StoreToSynth.h"

namespace varnock {
namespace {

// A patch has one possible source, so whatever target.source holds is ignored for it rather than
// refused.
bool InRange(const StoreTarget& target) {
    const int slotCount = target.kind == SlotKind::Tone ? kToneMemoryCount : kMemorySlotCount;
    const int sources = target.kind == SlotKind::Tone     ? kToneTempCount
                        : target.kind == SlotKind::Timbre ? kPartCount
                                                          : 1;
    const int source = target.kind == SlotKind::Patch ? 0 : target.source;
    return target.slot >= 0 && target.slot < slotCount && source >= 0 && source < sources;
}

void Tell(const MidiLink& link, const char* format, const std::string& slot) {
    char text[512];
    std::snprintf(text, sizeof text, format, slot.c_str());
    // The formats begin with the slot's name, which has to start the sentence with a capital. The
    // cast is needed because toupper is undefined for negative char values.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    link.prompter.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                        PromptButton::Ok, nullptr});
}

// Reads the slot back; what it holds is what redo writes again.
StoreResult Verify(const MidiLink& link, SlotRecord& record) {
    std::vector<std::uint8_t> held;
    const std::string slot = SlotText(record.kind, record.slot);
    if (RequestSlotRecord(link, record.kind, record.slot, held) != RequestStatus::Done) {
        Tell(link, kStoreNotReadBackText, slot);
        return StoreResult::NotVerified;
    }
    // Only the bytes the image knows can be compared; the rest of a timbre
    // record comes from the instrument's own timbre temporary area.
    const bool same = held.size() >= record.after.size() &&
                      std::equal(record.after.begin(), record.after.end(), held.begin());
    // Replaced even on a mismatch, so redo writes what the instrument really held. It has to
    // follow the comparison, which needs the image's bytes; when the read fails, those stay in
    // after.
    record.after = std::move(held);
    if (!same) {
        Tell(link, kStoreNotVerifiedText, slot);
        return StoreResult::NotVerified;
    }
    return StoreResult::Done;
}

StoreResult Store(const MidiLink& link, SynthMemory& memory, const StoreTarget& target) {
    switch (target.kind) {
    case SlotKind::Patch:
        return StorePatch(link, memory, target.slot);
    case SlotKind::Timbre:
        return StoreTimbre(link, memory, target.source, target.slot);
    case SlotKind::Tone:
        break;
    }
    return StoreTone(link, memory, target.source, target.slot);
}

} // namespace

bool GoOnWithoutBackup(const MidiLink& link, const char* format, const std::string& what,
                       const std::string& folder, void* owner) {
    char text[1024];
    // Both strings are always passed: a format with a single %s ignores the folder. Any answer but
    // Yes counts as No.
    std::snprintf(text, sizeof text, format, what.c_str(), folder.c_str());
    return link.prompter.Show({text, kProgramCaption, PromptIcon::Question, PromptButtons::YesNo,
                               PromptButton::No, owner}) == PromptButton::Yes;
}

StoreResult StoreWithBackup(const MidiLink& link, SynthMemory& memory, const StoreGuards& guards,
                            const StoreTarget& target) {
    if (!InRange(target)) {
        return StoreResult::BadArgument;
    }
    const std::string slot = SlotText(target.kind, target.slot);
    SlotRecord record{
        target.kind, target.slot, {}, StoredRecord(memory, target.kind, target.source)};
    const bool kept =
        RequestSlotRecord(link, target.kind, target.slot, record.before) == RequestStatus::Done;
    // Going on here leaves kept false: no file is written and the step gets no record, so Commit
    // marks it as not undoable if the slot's mirror in the image changes.
    if (!kept && !GoOnWithoutBackup(link, kBackupReadFailedText, slot)) {
        return StoreResult::Cancelled;
    }
    BackupFolder* backups = guards.backups;
    // The order of the conditions matters: the file is written only when the old record was read
    // and there is a folder, and the question comes up only when Write gives an empty path.
    if (kept && backups != nullptr &&
        backups->Write(record, RecordName(target.kind, record.before, memory), std::time(nullptr))
            .empty() &&
        !GoOnWithoutBackup(link, kBackupWriteFailedText, slot, backups->Folder())) {
        return StoreResult::Cancelled;
    }
    // Edits not yet committed are a step of their own, not part of the store.
    if (guards.history != nullptr) {
        guards.history->Commit(kPendingChangesLabel);
    }
    StoreResult result = Store(link, memory, target);
    if (result == StoreResult::Done && guards.verify) {
        result = Verify(link, record);
    }
    if (guards.history != nullptr) {
        std::vector<MemoryRecord> records;
        if (kept) {
            records.push_back({SlotAddress(record.kind, record.slot), std::move(record.before),
                               std::move(record.after)});
        }
        // Committed whatever the result, so a store that could not be verified can still be
        // undone.
        guards.history->Commit("Store " + slot, {}, std::move(records));
    }
    return result;
}

} // namespace varnock
