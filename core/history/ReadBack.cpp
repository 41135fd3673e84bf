#include "core/history/ReadBack.h"

#include <algorithm>
#include <cstring>

#include "core/library/LibraryList.h"
#include "core/midi/RequestData.h"

namespace varnock {
namespace {

bool Matches(const MidiLink& link, const LibraryEntry& entry) {
    std::uint8_t held[kReadBackPiece];
    for (int done = 0; done < entry.length; done += kReadBackPiece) {
        const int piece = std::min(kReadBackPiece, entry.length - done);
        const SynthAddress address = OffsetAddress(entry.address, static_cast<std::uint32_t>(done));
        if (RequestData(link, address, piece, held, TimeoutBox::None, false) !=
                RequestStatus::Done ||
            std::memcmp(held, entry.data.get() + done, static_cast<std::size_t>(piece)) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<SynthAddress> UnmatchedEntries(const MidiLink& link, const LibraryList& library) {
    std::vector<SynthAddress> unmatched;
    for (const LibraryEntry& entry : library) {
        if (!Matches(link, entry)) {
            unmatched.push_back(entry.address);
        }
    }
    return unmatched;
}

} // namespace varnock
