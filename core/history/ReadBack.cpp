#include "core/history/ReadBack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/library/LibraryList.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/synth/MemoryMap.h"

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
        if (LinearAddress(entry.address) >= LinearAddress(kTimbreMemoryStart) &&
            !Matches(link, entry)) {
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
    std::string text(std::string(kLoadNotVerifiedText).size() + addresses.size(), '\0');
    text.resize(static_cast<std::size_t>(
        std::snprintf(text.data(), text.size(), kLoadNotVerifiedText, addresses.c_str())));
    link.prompter.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                        PromptButton::Ok, owner});
    return kLoadNotVerified;
}

} // namespace varnock
