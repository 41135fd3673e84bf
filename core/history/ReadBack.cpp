/*
 * Reads memory back from the instrument after a load and compares it with what the library should
 * have left there. VerifyLoad asks UnmatchedEntries for the differing addresses and shows them in
 * one box. For each entry in range, Matches works out the expected bytes and fetches the held ones
 * through RequestRange.
 */
#include "core/history/ReadBack.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/history/MemoryRecord.h"
#include "core/instrument/InstrumentMemory.h"
#include "core/library/LibraryList.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

std::vector<std::uint8_t> Data(const LibraryEntry& entry) {
    return {entry.data.get(), entry.data.get() + entry.length};
}

// Whether the instrument holds what library leaves at entry's addresses.
bool Matches(const MidiLink& link, const LibraryList& library, std::size_t index) {
    const LibraryEntry& entry = library[index];
    std::vector<std::uint8_t> expected = Data(entry);
    // Entries load in order, so a later one that overlaps this one has replaced those bytes;
    // comparing with the entry alone would report a false mismatch.
    for (std::size_t later = index + 1; later < library.size(); ++later) {
        Overlay(expected, entry.address, Data(library[later]), library[later].address);
    }
    std::vector<std::uint8_t> held(expected.size());
    // The comparison runs only if each piece arrived, so a partly filled buffer is never compared.
    return RequestRange(link, entry.address, entry.length, held.data()) && held == expected;
}

} // namespace

bool InstrumentHolds(SynthAddress address, int length) {
    const std::uint32_t first = LinearAddress(address);
    return std::any_of(kInstrumentAreas.begin(), kInstrumentAreas.end(),
                       [&](const AreaLayout& area) {
                           const std::uint32_t start = LinearAddress(area.start);
                           // The range must fit a single area: one that starts in an area but runs
                           // past its end is refused, even if another area follows directly.
                           return !area.readOnly && first >= start &&
                                  first + static_cast<std::uint32_t>(length) <=
                                      start + static_cast<std::uint32_t>(area.size);
                       });
}

bool RequestRange(const MidiLink& link, SynthAddress address, int length,
                  std::uint8_t* destination) {
    // A length of 300 is asked for as 128, 128 and 44 bytes. After a failure the pieces already
    // received stay in destination.
    for (int done = 0; done < length; done += kReadBackPiece) {
        const int piece = std::min(kReadBackPiece, length - done);
        if (RequestData(link, OffsetAddress(address, static_cast<std::uint32_t>(done)), piece,
                        destination + done, TimeoutBox::None, false) != RequestStatus::Done) {
            return false;
        }
    }
    return true;
}

std::vector<SynthAddress> UnmatchedEntries(const MidiLink& link, const LibraryList& library) {
    std::vector<SynthAddress> unmatched;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const LibraryEntry& entry = library[i];
        // The cheap address tests come first, so no request goes out for an entry that is left out
        // anyway.
        if (LinearAddress(entry.address) >= LinearAddress(kTimbreMemoryStart) &&
            InstrumentHolds(entry.address, entry.length) && !Matches(link, library, i)) {
            unmatched.push_back(entry.address);
        }
    }
    return unmatched;
}

int VerifyLoad(const MidiLink& link, const LibraryList& library, void* owner) {
    const std::vector<SynthAddress> unmatched = UnmatchedEntries(link, library);
    if (unmatched.empty()) {
        return kLoadVerified;
    }
    std::string addresses;
    for (const SynthAddress address : unmatched) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%s%06X", addresses.empty() ? "" : ", ",
                      static_cast<unsigned>(address));
        addresses += hex;
    }
    // The format's "%s" is replaced by the addresses, so its two characters leave room for the
    // terminator. The resize then cuts the string to the length printed.
    std::string text(std::string(kLoadNotVerifiedText).size() + addresses.size(), '\0');
    text.resize(static_cast<std::size_t>(
        std::snprintf(text.data(), text.size(), kLoadNotVerifiedText, addresses.c_str())));
    link.prompter.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                        PromptButton::Ok, owner});
    return kLoadNotVerified;
}

} // namespace varnock
