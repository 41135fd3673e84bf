#include "core/library/LibraryLoad.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryList.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/midi/TransferProgress.h"

namespace varnock {
namespace {

void SendEntry(const MidiLink& link, const LibraryEntry& entry) {
    int sent = 0;
    do {
        const int piece = std::min(kLoadPieceSize, entry.length - sent);
        SendData(link, OffsetAddress(entry.address, static_cast<std::uint32_t>(sent)),
                 entry.data.get() + sent, piece);
        // The pause is the instrument's time to take the piece in: it starts
        // once the piece is through, also when sends are queued, and nothing
        // else is handled meanwhile, as the stream must not be interleaved
        // with other sends.
        WaitPlayed(link);
        link.clock.Sleep(kLoadPauseMs);
        sent += piece;
    } while (sent < entry.length);
}

std::string EntryText(int n, int total) {
    return "Sending data set " + std::to_string(n) + " of " + std::to_string(total);
}

void TellNotSent(const MidiLink& link, int sent, int total) {
    char text[128];
    std::snprintf(text, sizeof text, kLoadStoppedText, sent + 1, total, total);
    link.prompter.Show({text, kProgramCaption, PromptIcon::Information, PromptButtons::Ok});
}

// Sends the entries until progress stops it; false, after telling the
// user which were not sent, when it did. sentKinds: the kinds of those sent.
bool SendEntries(const MidiLink& link, const LibraryList& library, TransferProgress* progress,
                 std::uint16_t& sentKinds) {
    const int total = static_cast<int>(library.size());
    int done = 0;
    for (const LibraryEntry& entry : library) {
        if (progress != nullptr && !progress->Step(EntryText(done + 1, total), done, total)) {
            TellNotSent(link, done, total);
            return false;
        }
        SendEntry(link, entry);
        sentKinds |= static_cast<std::uint16_t>(DataSetKind(entry.address));
        ++done;
    }
    if (progress != nullptr) {
        progress->Step({}, total, total);
    }
    return true;
}

} // namespace

unsigned ReloadFlags(std::uint16_t loadedKinds) {
    unsigned flags = loadedKinds & kReadAll;
    if (flags & (ReadTimbreTemp | ReadPatchTemp)) {
        flags |= ReadAllToneTemps;
    }
    return flags;
}

std::uint16_t LibraryKinds(const LibraryList& library) {
    std::uint16_t kinds = 0;
    for (const LibraryEntry& entry : library) {
        kinds |= static_cast<std::uint16_t>(DataSetKind(entry.address));
    }
    return kinds;
}

TransferStatus LoadLibrary(MidiLink& link, const LibraryList& library, SynthMemory* memory,
                           EditorRefresher* refresher, TransferProgress* progress,
                           TransferProgress* reread) {
    if (library.empty()) {
        return TransferStatus::Done;
    }
    BusyCursorScope cursor(link.busyCursor, CursorShape::Logo);
    std::uint16_t sentKinds = 0;
    const bool stopped = !SendEntries(link, library, progress, sentKinds);
    // Once stopped, only what reached the instrument is read back.
    if (memory == nullptr || (stopped && sentKinds == 0)) {
        return stopped ? TransferStatus::Cancelled : TransferStatus::Done;
    }
    const unsigned flags = ReloadFlags(sentKinds);
    const TransferStatus result = ReadSynthMemory(link, *memory, flags, kAllTones, reread);
    if (refresher != nullptr) {
        refresher->RefreshEditor();
    }
    return stopped ? TransferStatus::Cancelled : result;
}

} // namespace varnock
