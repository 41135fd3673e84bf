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
#include "core/midi/TransferProgress.h"
#include "core/tone/MemoryWords.h"

namespace varnock {
namespace {

// "Load bank1.syx: tone memory i01-i64, patch memory A11-B88".
std::string LoadStepLabel(const LoadSource& source) {
    std::vector<AddressSpan> spans;
    spans.reserve(source.library.size());
    for (std::size_t i = 0; i < source.library.size(); ++i) {
        spans.push_back({source.library[i].address, source.library[i].length});
    }
    const std::string covered = CoverageWords(spans);
    return "Load " + source.fileName + (covered.empty() ? "" : ": " + covered);
}

bool Within(SynthAddress outer, std::size_t outerLength, const LibraryEntry& entry) {
    const std::uint32_t first = LinearAddress(outer);
    const std::uint32_t address = LinearAddress(entry.address);
    return address >= first && address + entry.length <= first + outerLength;
}

enum class Backup { Kept, Unanswered, Stopped };

// Counts the requests of a backup and tells progress before each one.
class BackupSteps {
  public:
    BackupSteps(TransferProgress* progress, const std::vector<const LibraryEntry*>& starts)
        : progress_(progress), records_(static_cast<int>(starts.size())) {
        for (const LibraryEntry* entry : starts) {
            total_ += (entry->length + kReadBackPiece - 1) / kReadBackPiece;
        }
    }
    // Before each request of the record-th record; false when the user stopped.
    bool Next(int record) {
        const std::string text =
            "Backing up data set " + std::to_string(record) + " of " + std::to_string(records_);
        return progress_ == nullptr || progress_->Step(text, done_++, total_);
    }

  private:
    TransferProgress* progress_;
    int records_;
    int total_ = 0;
    int done_ = 0;
};

// The entries whose bytes have to be asked for: those the instrument holds
// that lie inside no earlier one's.
std::vector<const LibraryEntry*> RecordStarts(const LibraryList& library) {
    std::vector<const LibraryEntry*> starts;
    for (const LibraryEntry& entry : library) {
        if (InstrumentHolds(entry.address, entry.length) &&
            std::none_of(starts.begin(), starts.end(), [&](const LibraryEntry* start) {
                return Within(start->address, static_cast<std::size_t>(start->length), entry);
            })) {
            starts.push_back(&entry);
        }
    }
    return starts;
}

// Asks for the record's old bytes piece by piece, each piece a request the
// user can stop before.
Backup RequestBefore(const MidiLink& link, MemoryRecord& record, BackupSteps& steps, int number) {
    const int length = static_cast<int>(record.before.size());
    for (int done = 0; done < length; done += kReadBackPiece) {
        if (!steps.Next(number)) {
            return Backup::Stopped;
        }
        if (!RequestRange(link, OffsetAddress(record.address, static_cast<std::uint32_t>(done)),
                          std::min(kReadBackPiece, length - done), record.before.data() + done)) {
            return Backup::Unanswered;
        }
    }
    return Backup::Kept;
}

// The instrument's bytes under every entry it has memory for, before and
// after the load. An entry inside an earlier one's record changes that
// record, so no byte is sent twice; where it only overlaps, its old bytes
// are what the earlier one wrote, so records apply in order.
Backup RequestRecords(const MidiLink& link, const LibraryList& library, TransferProgress* progress,
                      std::vector<MemoryRecord>& records) {
    BackupSteps steps(progress, RecordStarts(library));
    for (const LibraryEntry& entry : library) {
        if (!InstrumentHolds(entry.address, entry.length)) {
            continue;
        }
        std::vector<std::uint8_t> data(entry.data.get(), entry.data.get() + entry.length);
        const auto holder =
            std::find_if(records.begin(), records.end(), [&](const MemoryRecord& r) {
                return Within(r.address, r.after.size(), entry);
            });
        if (holder != records.end()) {
            Overlay(holder->after, holder->address, data, entry.address);
            continue;
        }
        MemoryRecord record{entry.address, std::vector<std::uint8_t>(entry.length),
                            std::move(data)};
        const Backup backup =
            RequestBefore(link, record, steps, static_cast<int>(records.size()) + 1);
        if (backup != Backup::Kept) {
            return backup;
        }
        for (const MemoryRecord& earlier : records) {
            Overlay(record.before, record.address, earlier.after, earlier.address);
        }
        records.push_back(std::move(record));
    }
    return Backup::Kept;
}

} // namespace

int LoadWithBackup(MidiLink& link, SynthMemory& memory, const StoreGuards& guards,
                   const LoadSource& source, const LoadWatchers& watchers) {
    std::vector<MemoryRecord> records;
    if (!source.library.empty()) {
        const Backup backup = RequestRecords(link, source.library, watchers.progress, records);
        if (backup == Backup::Stopped) {
            link.prompter.Show({kLoadBackupStoppedText, kProgramCaption, PromptIcon::Information,
                                PromptButtons::Ok, PromptButton::Ok, watchers.owner});
            return kLoadCancelled;
        }
        const bool kept = backup == Backup::Kept;
        if (!kept) {
            records.clear();
            if (!GoOnWithoutBackup(link, kLoadBackupReadFailedText, source.fileName, {},
                                   watchers.owner)) {
                return kLoadCancelled;
            }
        }
        BackupFolder* backups = guards.backups;
        if (kept && backups != nullptr &&
            backups->WriteLoad(records, source.fileName, std::time(nullptr)).empty() &&
            !GoOnWithoutBackup(link, kLoadBackupWriteFailedText, source.fileName, backups->Folder(),
                               watchers.owner)) {
            return kLoadCancelled;
        }
    }
    // Edits not yet committed are a step of their own, not part of the load.
    if (guards.history != nullptr) {
        guards.history->Commit(kPendingChangesLabel);
    }
    // The load results go on LoadLibrary's numbers.
    int result = static_cast<int>(LoadLibrary(link, source.library, &memory, watchers.refresher,
                                              watchers.progress, watchers.reread));
    if (result == kLoadVerified && guards.verify && !source.library.empty()) {
        result = VerifyLoad(link, source.library, watchers.owner);
    }
    if (guards.history != nullptr) {
        guards.history->Commit(LoadStepLabel(source), {}, std::move(records));
    }
    return result;
}

} // namespace varnock
