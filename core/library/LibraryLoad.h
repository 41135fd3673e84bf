#pragma once

#include <cstdint>

#include "core/midi/MemoryTransfer.h"

namespace varnock {

class LibraryList;
class TransferProgress;
struct MidiLink;
struct SynthMemory;

// The pause after each data set that paces the stream for the instrument.
constexpr std::uint32_t kLoadPauseMs = 25;
// The largest data set sent in one message; longer entries go out in pieces
// at the following addresses, since one message holds no more.
constexpr int kLoadPieceSize = 256;
// The box after a load the user stopped: the data sets from the first not
// sent to the last.
constexpr const char* kLoadStoppedText =
    "Loading stopped. Not sent, still as before in the instrument: data sets %d to %d of %d";

// Makes the current editor redraw once the image was read again.
class EditorRefresher {
  public:
    virtual ~EditorRefresher() = default;
    virtual void RefreshEditor() = 0;
};

// The areas to read back after a load: loading part timbres or the patch
// temporary area also changes the tone temporary areas.
unsigned ReloadFlags(std::uint16_t loadedKinds);

// The read flags of the data sets library holds: what loading it changes,
// whatever the reader made of the rest of the file.
std::uint16_t LibraryKinds(const LibraryList& library);

// Sends every entry of library in order, each followed by the 25 ms pause,
// until progress stops it between two entries: the user is then told which
// were not sent. Then, when memory is given, reads the areas of the entries
// sent (ReloadFlags) back into it and asks refresher (if any) to redraw. An empty library
// sends, reads and refreshes nothing. Returns the read's result (Aborted
// when the user aborted it, Cancelled when reread stopped it), or Cancelled
// when progress stopped the sending.
TransferStatus LoadLibrary(MidiLink& link, const LibraryList& library, SynthMemory* memory,
                           EditorRefresher* refresher, TransferProgress* progress = nullptr,
                           TransferProgress* reread = nullptr);

} // namespace varnock
