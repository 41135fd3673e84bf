#include "core/history/BackedUpStore.h"

#include <cstdio>
#include <ctime>

#include "core/history/BackupFolder.h"
#include "core/history/History.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/select/StoreToSynth.h"

namespace varnock {
namespace {

bool InRange(const StoreTarget& target) {
    const int slotCount = target.kind == SlotKind::Tone ? kToneMemoryCount : kMemorySlotCount;
    const int sources = target.kind == SlotKind::Tone     ? kToneTempCount
                        : target.kind == SlotKind::Timbre ? kPartCount
                                                          : 1;
    const int source = target.kind == SlotKind::Patch ? 0 : target.source;
    return target.slot >= 0 && target.slot < slotCount && source >= 0 && source < sources;
}

bool StoreAnyway(const MidiLink& link, const char* format, const std::string& slot,
                 const std::string& folder = {}) {
    char text[512];
    std::snprintf(text, sizeof text, format, slot.c_str(), folder.c_str());
    Prompt prompt;
    prompt.text = text;
    prompt.caption = kProgramCaption;
    prompt.icon = PromptIcon::Question;
    prompt.buttons = PromptButtons::YesNo;
    prompt.defaultButton = PromptButton::No;
    return link.prompter.Show(prompt) == PromptButton::Yes;
}

int Store(const MidiLink& link, SynthMemory& memory, const StoreTarget& target) {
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

int StoreWithBackup(const MidiLink& link, SynthMemory& memory, History* history,
                    BackupFolder* backups, const StoreTarget& target) {
    if (!InRange(target)) {
        return kStoreBadArgument;
    }
    const std::string slot = SlotText(target.kind, target.slot);
    SlotRecord record{
        target.kind, target.slot, {}, StoredRecord(memory, target.kind, target.source)};
    const bool kept =
        RequestSlotRecord(link, target.kind, target.slot, record.before) == RequestStatus::Done;
    if (!kept && !StoreAnyway(link, kBackupReadFailedText, slot)) {
        return kStoreCancelled;
    }
    if (kept && backups != nullptr &&
        backups->Write(record, RecordName(target.kind, record.before, memory), std::time(nullptr))
            .empty() &&
        !StoreAnyway(link, kBackupWriteFailedText, slot, backups->Folder())) {
        return kStoreCancelled;
    }
    // Edits not yet committed are a step of their own, not part of the store.
    if (history != nullptr) {
        history->Commit(kPendingChangesLabel);
    }
    const int result = Store(link, memory, target);
    if (history != nullptr) {
        std::vector<SlotRecord> records;
        if (kept) {
            records.push_back(std::move(record));
        }
        history->Commit("Store " + slot, {}, std::move(records));
    }
    return result;
}

} // namespace varnock
