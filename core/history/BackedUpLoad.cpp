#include "core/history/BackedUpLoad.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/history/BackupFolder.h"
#include "core/history/History.h"
#include "core/history/ReadBack.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryLoad.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"

namespace varnock {
namespace {

bool LoadAnyway(const MidiLink& link, void* owner, const char* format, const std::string& file,
                const std::string& folder = {}) {
    char text[1024];
    std::snprintf(text, sizeof text, format, file.c_str(), folder.c_str());
    return link.prompter.Show({text, kProgramCaption, PromptIcon::Question, PromptButtons::YesNo,
                               PromptButton::No, owner}) == PromptButton::Yes;
}

bool Contains(const MemoryRecord& record, const LibraryEntry& entry) {
    const std::uint32_t first = LinearAddress(record.address);
    const std::uint32_t address = LinearAddress(entry.address);
    return address >= first &&
           address + entry.length <= first + static_cast<std::uint32_t>(record.after.size());
}

// The instrument's bytes under every entry it has memory for, before and
// after the load; false when it did not send them all. An entry inside an
// earlier one's record changes that record, so no byte is sent twice; where
// it only overlaps, its old bytes are what the earlier one wrote, so
// records apply in order.
bool RequestRecords(const MidiLink& link, const LibraryList& library,
                    std::vector<MemoryRecord>& records) {
    for (const LibraryEntry& entry : library) {
        if (!InstrumentHolds(entry.address, entry.length)) {
            continue;
        }
        std::vector<std::uint8_t> data(entry.data.get(), entry.data.get() + entry.length);
        const auto holder = std::find_if(records.begin(), records.end(),
                                         [&](const MemoryRecord& r) { return Contains(r, entry); });
        if (holder != records.end()) {
            Overlay(holder->after, holder->address, data, entry.address);
            continue;
        }
        MemoryRecord record{entry.address, std::vector<std::uint8_t>(entry.length),
                            std::move(data)};
        if (!RequestRange(link, entry.address, entry.length, record.before.data())) {
            return false;
        }
        for (const MemoryRecord& earlier : records) {
            Overlay(record.before, record.address, earlier.after, earlier.address);
        }
        records.push_back(std::move(record));
    }
    return true;
}

} // namespace

int LoadWithBackup(MidiLink& link, SynthMemory& memory, const StoreGuards& guards,
                   const LoadSource& source, const LoadWatchers& watchers) {
    std::vector<MemoryRecord> records;
    if (!source.library.empty()) {
        const bool kept = RequestRecords(link, source.library, records);
        if (!kept) {
            records.clear();
            if (!LoadAnyway(link, watchers.owner, kLoadBackupReadFailedText, source.fileName)) {
                return kLoadCancelled;
            }
        }
        BackupFolder* backups = guards.backups;
        if (kept && backups != nullptr &&
            backups->WriteLoad(records, source.fileName, std::time(nullptr)).empty() &&
            !LoadAnyway(link, watchers.owner, kLoadBackupWriteFailedText, source.fileName,
                        backups->Folder())) {
            return kLoadCancelled;
        }
    }
    // Edits not yet committed are a step of their own, not part of the load.
    if (guards.history != nullptr) {
        guards.history->Commit(kPendingChangesLabel);
    }
    int result = LoadLibrary(link, source.library, source.loadedKinds, &memory, watchers.refresher,
                             watchers.progress, watchers.reread);
    if (result == kLoadVerified && guards.verify && !source.library.empty()) {
        result = VerifyLoad(link, source.library, watchers.owner);
    }
    if (guards.history != nullptr) {
        guards.history->Commit("Load " + source.fileName, {}, std::move(records));
    }
    return result;
}

} // namespace varnock
