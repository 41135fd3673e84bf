/*
 * Checks after a library load that the instrument's memory holds what was sent. CheckReadBack goes
 * through the library's entries, Compare works out the bytes each should have left and fetches the
 * real ones through RequestRange, and VerifyLoad turns the outcome into a message box and a result
 * code. An instrument that stops answering ends the walk early and is reported differently from
 * one that holds other bytes.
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
#include "core/midi/SilenceCount.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

std::vector<std::uint8_t> Data(const LibraryEntry& entry) {
    return {entry.data.get(), entry.data.get() + entry.length};
}

enum class Held { Same, Otherwise, NoAnswer };

// Whether the instrument holds what library leaves at entry's addresses.
Held Compare(const MidiLink& link, const LibraryList& library, std::size_t index) {
    const LibraryEntry& entry = library[index];
    std::vector<std::uint8_t> expected = Data(entry);
    // Later entries may overwrite part of this one, and the instrument keeps the last write. If
    // the entry has 10 bytes and a later one rewrites the last 2, the expected bytes are 8 of its
    // own and 2 of the later one.
    for (std::size_t later = index + 1; later < library.size(); ++later) {
        Overlay(expected, entry.address, Data(library[later]), library[later].address);
    }
    std::vector<std::uint8_t> held(expected.size());
    if (!RequestRange(link, entry.address, entry.length, held.data())) {
        return Held::NoAnswer;
    }
    return held == expected ? Held::Same : Held::Otherwise;
}

void ShowBox(const MidiLink& link, const std::string& text, void* owner) {
    link.prompter.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                        PromptButton::Ok, owner});
}

} // namespace

// The whole range has to lie in one writable area; one that runs over into the next is refused.
// For an area at linear 1000 of size 256, 10 bytes at 1246 end at 1256 and fit, while at 1247 they
// do not.
bool InstrumentHolds(SynthAddress address, int length) {
    const std::uint32_t first = LinearAddress(address);
    return std::any_of(kInstrumentAreas.begin(), kInstrumentAreas.end(),
                       [&](const AreaLayout& area) {
                           const std::uint32_t start = LinearAddress(area.start);
                           return !area.readOnly && first >= start &&
                                  first + static_cast<std::uint32_t>(length) <=
                                      start + static_cast<std::uint32_t>(area.size);
                       });
}

bool RequestRange(const MidiLink& link, SynthAddress address, int length,
                  std::uint8_t* destination) {
    // Two and a half pieces take three requests, the last one shorter. A length of 0 asks nothing
    // and succeeds; on failure destination may be partly filled.
    for (int done = 0; done < length; done += kReadBackPiece) {
        const int piece = std::min(kReadBackPiece, length - done);
        if (RequestData(link, OffsetAddress(address, static_cast<std::uint32_t>(done)), piece,
                        destination + done, TimeoutBox::None, false) != RequestStatus::Done) {
            return false;
        }
    }
    return true;
}

ReadBackCheck CheckReadBack(const MidiLink& link, const LibraryList& library) {
    ReadBackCheck check;
    SilenceCount silence;
    for (std::size_t i = 0; i < library.size() && !check.silent; ++i) {
        const LibraryEntry& entry = library[i];
        // Entries skipped here count neither as matched nor as unmatched, and do not touch the
        // silence count.
        if (LinearAddress(entry.address) < LinearAddress(kTimbreMemoryStart) ||
            !InstrumentHolds(entry.address, entry.length)) {
            continue;
        }
        const Held held = Compare(link, library, i);
        // Wrong bytes are still an answer, so only a failed request is noted as silence.
        check.silent =
            silence.Note(held == Held::NoAnswer ? RequestStatus::Cancelled : RequestStatus::Done);
        if (held != Held::Same) {
            check.unmatched.push_back(entry.address);
        }
    }
    return check;
}

int VerifyLoad(const MidiLink& link, const LibraryList& library, void* owner) {
    const ReadBackCheck check = CheckReadBack(link, library);
    // Has to come before the look at unmatched, which after an early end lists just the entries
    // reached so far.
    if (check.silent) {
        ShowBox(link, kLoadNoAnswerText, owner);
        return kLoadNotVerified;
    }
    const std::vector<SynthAddress>& unmatched = check.unmatched;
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
    // The %s in the format is replaced by the addresses, and its two characters leave room for the
    // terminator. A format of 40 characters with 14 of addresses gives a buffer of 54, of which 52
    // are text; the resize then cuts off the rest.
    std::string text(std::string(kLoadNotVerifiedText).size() + addresses.size(), '\0');
    text.resize(static_cast<std::size_t>(
        std::snprintf(text.data(), text.size(), kLoadNotVerifiedText, addresses.c_str())));
    ShowBox(link, text, owner);
    return kLoadNotVerified;
}

} // namespace varnock
