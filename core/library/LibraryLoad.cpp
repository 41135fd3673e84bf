#include "core/library/LibraryLoad.h"

#include <algorithm>

#include "core/library/LibraryList.h"
#include "core/library/LibraryProgress.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"

namespace varnock {
namespace {

// Busy-waits without handling anything else, as the stream must not be
// interleaved with other sends.
void Pause(Clock& clock, std::uint32_t ms) {
    const std::uint32_t deadline = clock.Milliseconds() + ms;
    while (!TickReached(clock.Milliseconds(), deadline)) {
        clock.Pause();
    }
}

void SendEntry(const MidiLink& link, const LibraryEntry& entry) {
    int sent = 0;
    do {
        const int piece = std::min(kLoadPieceSize, entry.length - sent);
        SendData(link, OffsetAddress(entry.address, static_cast<std::uint32_t>(sent)),
                 entry.data.get() + sent, piece);
        // The pause is the instrument's time to take the piece in: it starts
        // once the piece is through, also when sends are queued.
        WaitPlayed(link);
        Pause(link.clock, kLoadPauseMs);
        sent += piece;
    } while (sent < entry.length);
}

} // namespace

unsigned ReloadFlags(std::uint16_t loadedKinds) {
    unsigned flags = loadedKinds & kReadAll;
    if (flags & (ReadTimbreTemp | ReadPatchTemp)) {
        flags |= ReadAllToneTemps;
    }
    return flags;
}

int LoadLibrary(MidiLink& link, const LibraryList& library, std::uint16_t loadedKinds,
                SynthMemory* memory, EditorRefresher* refresher, LibraryProgress* progress,
                TransferProgress* reread) {
    if (library.empty()) {
        return kTransferDone;
    }
    BusyCursorScope cursor(link.busyCursor, CursorShape::Logo);
    const int total = static_cast<int>(library.size());
    int done = 0;
    for (const LibraryEntry& entry : library) {
        if (progress != nullptr) {
            progress->Progress(done, total);
        }
        SendEntry(link, entry);
        ++done;
    }
    if (progress != nullptr) {
        progress->Progress(total, total);
    }
    if (memory == nullptr) {
        return kTransferDone;
    }
    const int result = ReadSynthMemory(link, *memory, ReloadFlags(loadedKinds), kAllTones, reread);
    if (refresher != nullptr) {
        refresher->RefreshEditor();
    }
    return result;
}

} // namespace varnock
