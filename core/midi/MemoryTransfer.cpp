/*
 * Copies the instrument's memory areas into a SynthMemory image and checks that the instrument is
 * in the mode a caller wants. ReadSynthMemory builds a MemoryReader, and ReadAreas runs its steps
 * in a fixed order, fetching over MIDI or straight from a DirectMemory. An ignored request does
 * not end the read but leaves a mark on the link, which outlives the reader; an aborted request or
 * a stop through the progress ends it. EnsureSynthMode finds the mode by a trial write, puts the
 * byte back, asks the user to switch when needed, then fills the image again through
 * ReadSynthMemory.
 */
#include "core/midi/MemoryTransfer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string>
#include <utility>

#include "core/midi/BusyCursor.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/midi/TransferProgress.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

constexpr int kTimbreMemoryBlocks = kMemorySlotCount / kTimbresPerBlock;
constexpr int kPatchesPerBlock = 4;
constexpr int kPatchMemoryBlocks = kMemorySlotCount / kPatchesPerBlock;
constexpr int kPatchProbeSize = 2;
constexpr int kTwoToneTemps = 2;
constexpr SynthAddress kModeTestAddress = kTimbreTempStart;

struct AreaName {
    ReadFlags flag;
    const char* name;
};

// In the order they are read.
constexpr std::array<AreaName, 8> kAreaNames{{
    {ReadSystem, "system area"},
    {ReadTimbreTemp, "timbre temporary area"},
    {ReadTimbreMemory, "timbre memory"},
    {ReadPatchTemp, "patch temporary area"},
    {ReadPatchMemory, "patch memory"},
    {ReadToneNames, "tone memory names"},
    {ReadAllToneTemps, "tone temporary areas"},
    {ReadTwoToneTemps, "tone temporary areas"},
}};

std::string Counted(const char* what, int n, int count) {
    return std::string("Reading ") + what + " " + std::to_string(n) + " of " +
           std::to_string(count);
}

int ToneTempCount(unsigned flags) {
    return (flags & ReadAllToneTemps) ? kToneTempCount : kTwoToneTemps;
}

// Bits above the tone count do not matter: with the two-tone flag alone, a mask of 0b0111 is cut
// to 0b0011 and gives 2. Without a tone flag the mask is not looked at.
int ChosenTones(unsigned flags, unsigned toneMask) {
    if (!(flags & (ReadAllToneTemps | ReadTwoToneTemps))) {
        return 0;
    }
    return std::popcount(toneMask & ((1u << ToneTempCount(flags)) - 1));
}

// The messages a read of flags sends, the patch area's probe left out.
int MessageCount(unsigned flags, unsigned toneMask, bool patchArea) {
    const auto count = [flags](ReadFlags f, int messages) { return (flags & f) ? messages : 0; };
    int total = count(ReadSystem, 1) + count(ReadTimbreTemp, 1) +
                count(ReadTimbreMemory, kTimbreMemoryBlocks) +
                count(ReadToneNames, kToneMemoryCount) + ChosenTones(flags, toneMask);
    if (patchArea) {
        total += count(ReadPatchTemp, 1) + count(ReadPatchMemory, kPatchMemoryBlocks);
    }
    return total;
}

// The reads of one ReadSynthMemory; each step returns false once the user
// aborted or stopped, which ends the whole read.
class MemoryReader {
  public:
    MemoryReader(MidiLink& link, SynthMemory& memory, TransferProgress* progress, int total,
                 DirectMemory* direct)
        : link_(link), memory_(memory), progress_(progress), total_(total), direct_(direct) {}

    bool Cancelled() const { return cancelled_; }
    // Whether a request went unanswered since the last call.
    bool TakeMissed() { return std::exchange(missed_, false); }

    bool System() {
        if (!Announce("Reading system area")) {
            return false;
        }
        // An ignored request is no reason to stop: missed_ remembers it and the step still returns
        // true.
        Request(kSystemAreaStart, kSystemAreaSize, memory_.systemArea.data());
        return !aborted_;
    }

    bool TimbreTemp() {
        if (!Announce("Reading timbre temporary area")) {
            return false;
        }
        // Read into a local block first, so the image's timbres change only when the request is
        // Done.
        std::array<std::uint8_t, kTimbreTempRecordSize * kPartCount> block{};
        if (Request(kTimbreTempStart, block.size(), block.data()) != RequestStatus::Done) {
            return !aborted_;
        }
        for (int p = 0; p < kPartCount; ++p) {
            std::copy_n(block.begin() + kTimbreTempRecordSize * p, kPartTimbreSize,
                        memory_.partTimbres[p].bytes.begin());
        }
        return true;
    }

    bool TimbreMemory() {
        for (int k = 0; k < kTimbreMemoryBlocks; ++k) {
            if (!Announce(Counted("timbre memory", k + 1, kTimbreMemoryBlocks))) {
                return false;
            }
            std::array<std::uint8_t, kTimbreMemoryRecordSize * kTimbresPerBlock> block{};
            const SynthAddress address = kTimbreMemoryStart + k * kTimbreBlockStridePacked;
            if (Request(address, block.size(), block.data()) != RequestStatus::Done) {
                if (aborted_) {
                    return false;
                }
                continue;
            }
            for (int i = 0; i < kTimbresPerBlock; ++i) {
                // Block k holds the timbres from kTimbresPerBlock * k onwards; only the tone's
                // group and number are kept from each record.
                TimbreRef& ref = memory_.timbreMemory[kTimbresPerBlock * k + i];
                ref.toneGroup = block[kTimbreMemoryRecordSize * i + kTimbreToneGroup];
                ref.toneNumber = block[kTimbreMemoryRecordSize * i + kTimbreToneNumber];
            }
        }
        return true;
    }

    // The instrument may have no patch area at all; one silent probe decides
    // for the rest of the run.
    bool ProbePatchArea() {
        // A failed probe sticks on the link, so later reads send none; a successful one is
        // repeated at each read.
        if (!link_.patchAreaPresent) {
            return false;
        }
        std::array<std::uint8_t, kPatchProbeSize> probe{};
        // Goes through Fetch rather than Request, so silence here neither counts as a missed
        // request nor ends the read.
        if (Fetch(kPatchTempStart, kPatchProbeSize, probe.data(), TimeoutBox::None) !=
            RequestStatus::Done) {
            link_.patchAreaPresent = false;
        }
        return link_.patchAreaPresent;
    }

    bool PatchTemp() {
        if (!Announce("Reading patch temporary area")) {
            return false;
        }
        Request(kPatchTempStart, kPatchRecordSize, memory_.patchTemp.data());
        return !aborted_;
    }

    bool PatchMemory() {
        SynthAddress address = kPatchMemoryStart;
        for (int k = 0; k < kPatchMemoryBlocks; ++k) {
            if (!Announce(Counted("patch memory", k + 1, kPatchMemoryBlocks))) {
                return false;
            }
            std::array<std::uint8_t, kPatchRecordSize * kPatchesPerBlock> block{};
            if (Request(address, block.size(), block.data()) == RequestStatus::Done) {
                StorePatchSummaries(k, block.data());
            } else if (aborted_) {
                return false;
            }
            // Runs for an ignored block as well, or the next block would be read from the wrong
            // address. Four steps of one record each make up a block.
            for (int i = 0; i < kPatchesPerBlock; ++i) {
                address = AdvanceAddress(address, kPatchRecordSize);
            }
        }
        return true;
    }

    bool ToneNames() {
        for (int t = 0; t < kToneMemoryCount; ++t) {
            if (!Announce(Counted("tone memory", t + 1, kToneMemoryCount))) {
                return false;
            }
            // The name goes straight into the table row, and the terminator after it is written
            // only once the read is Done. The row needs room for kToneNameLength + 1 characters.
            ToneNameEntry& row = memory_.toneNames[kInternalToneNameFirst + t];
            const SynthAddress address = kToneMemoryStart + t * kToneMemoryStridePacked;
            if (Request(address, kToneNameLength, reinterpret_cast<std::uint8_t*>(row.data())) ==
                RequestStatus::Done) {
                row[kToneNameLength] = '\0';
            } else if (aborted_) {
                return false;
            }
        }
        return true;
    }

    // Cannot be aborted, only stopped: a cancelled tone is skipped.
    bool ToneTemps(int count, unsigned toneMask) {
        for (int n = 0; n < count; ++n) {
            // Bit n stands for tone temporary area n + 1: a mask of 0b0101 with a count of 8 reads
            // areas 1 and 3, announced as 1 of 8 and 3 of 8.
            if (!(toneMask & (1u << n))) {
                continue;
            }
            if (!Announce(Counted("tone temporary area", n + 1, count))) {
                return false;
            }
            // Fetch is used directly, so a failed tone sets neither aborted_ nor missed_; the
            // tone's own bit in unreadToneTemps records it instead.
            const bool read =
                Fetch(ToneTempAddress(n, 0), kToneRecordSize, memory_.toneTemps[n].data(),
                      TimeoutBox::RetryCancel) == RequestStatus::Done;
            if (read) {
                link_.unreadToneTemps &= ~(1u << n);
            } else {
                link_.unreadToneTemps |= 1u << n;
            }
        }
        return true;
    }

  private:
    // Every message but the patch probe is announced before it is sent. done_ counts the earlier
    // ones, so the first step reports 0; without a progress nothing can stop the read here.
    bool Announce(const std::string& text) {
        if (progress_ != nullptr && !progress_->Step(text, done_, total_)) {
            cancelled_ = true;
            return false;
        }
        ++done_;
        return true;
    }

    // What the instrument holds at address: from its own hands when it is
    // the built-in one, otherwise asked for.
    RequestStatus Fetch(SynthAddress address, int size, std::uint8_t* destination, TimeoutBox box) {
        if (direct_ == nullptr) {
            return RequestData(link_, address, size, destination, box, false);
        }
        // A failed direct read counts as Cancelled, not Aborted: Request notes it as missed and
        // the read goes on.
        return direct_->Read(address, size, destination) ? RequestStatus::Done
                                                         : RequestStatus::Cancelled;
    }

    RequestStatus Request(SynthAddress address, std::size_t size, std::uint8_t* destination) {
        const RequestStatus status =
            Fetch(address, static_cast<int>(size), destination, TimeoutBox::AbortRetryIgnore);
        // aborted_ tells about the latest request only, while missed_ stays set until TakeMissed
        // clears it. An aborted request counts as missed too.
        aborted_ = status == RequestStatus::Aborted;
        missed_ = missed_ || status != RequestStatus::Done;
        return status;
    }

    // Keeps from each full patch just the tone references and the name. Patch i of block k goes to
    // summary kPatchesPerBlock * k + i, so patch 2 of block 3, both counted from 0, goes to 14.
    void StorePatchSummaries(int k, const std::uint8_t* block) {
        for (int i = 0; i < kPatchesPerBlock; ++i) {
            const std::uint8_t* patch = block + kPatchRecordSize * i;
            PatchSummary& summary = memory_.patchSummaries[kPatchesPerBlock * k + i];
            std::copy_n(patch + kPatchToneRefs, summary.toneRefs.size(), summary.toneRefs.begin());
            std::copy_n(patch + kPatchName, kPatchNameLength, summary.name.begin());
            summary.name[kPatchNameLength] = '\0';
        }
    }

    MidiLink& link_;
    SynthMemory& memory_;
    TransferProgress* progress_;
    const int total_;
    DirectMemory* direct_;
    int done_ = 0;
    bool aborted_ = false;
    bool cancelled_ = false;
    bool missed_ = false;
};

// Reads the wanted areas in order, taking each off unread once it is through,
// and marks on the link which were read whole.
bool ReadAreas(MemoryReader& reader, MidiLink& link, unsigned flags, unsigned toneMask,
               unsigned& unread) {
    unread = flags & kReadAll;
    // Both tone flags run the same step with the same count, so with both left set it would run
    // twice and TellUnread could name the areas twice.
    if (flags & ReadAllToneTemps) {
        unread &= ~static_cast<unsigned>(ReadTwoToneTemps);
    }
    const auto read = [&](ReadFlags f, auto step) {
        if (!(unread & f)) {
            return true;
        }
        reader.TakeMissed();
        if (!step()) {
            // An area that ends early stays in unread, but gets its mark on the link only when a
            // request in it went unanswered; otherwise the link keeps the mark it had.
            link.unreadAreas |= reader.TakeMissed() ? f : 0u;
            return false;
        }
        // An area with ignored requests comes off unread too, as it was gone through; the link's
        // unreadAreas is what tells that it was not read whole.
        unread &= ~static_cast<unsigned>(f);
        if (reader.TakeMissed()) {
            link.unreadAreas |= f;
        } else {
            link.unreadAreas &= ~static_cast<unsigned>(f);
        }
        return true;
    };
    const auto tones = [&] { return reader.ToneTemps(ToneTempCount(flags), toneMask); };
    if (!read(ReadSystem, [&] { return reader.System(); }) ||
        !read(ReadTimbreTemp, [&] { return reader.TimbreTemp(); }) ||
        !read(ReadTimbreMemory, [&] { return reader.TimbreMemory(); })) {
        return false;
    }
    // The probe runs even when no patch area was wanted. Without a patch area its flags come off
    // unread, so the patch steps below are skipped and TellUnread does not name them.
    if (!reader.ProbePatchArea()) {
        unread &= ~static_cast<unsigned>(ReadPatchTemp | ReadPatchMemory);
    }
    return read(ReadPatchTemp, [&] { return reader.PatchTemp(); }) &&
           read(ReadPatchMemory, [&] { return reader.PatchMemory(); }) &&
           read(ReadToneNames, [&] { return reader.ToneNames(); }) &&
           read(ReadAllToneTemps, tones) && read(ReadTwoToneTemps, tones);
}

void TellUnread(const MidiLink& link, unsigned unread) {
    std::string names;
    for (const AreaName& area : kAreaNames) {
        if (unread & area.flag) {
            names += (names.empty() ? "" : ", ") + std::string(area.name);
        }
    }
    char text[256];
    std::snprintf(text, sizeof text, kReadStoppedText, names.c_str());
    Prompt prompt;
    prompt.text = text;
    prompt.caption = kProgramCaption;
    prompt.icon = PromptIcon::Information;
    link.prompter.Show(prompt);
}

// A read the user ignored leaves value as it was.
bool ReadTestByte(const MidiLink& link, std::uint8_t& value) {
    return RequestData(link, kModeTestAddress, 1, &value, TimeoutBox::AbortRetryIgnore, false) !=
           RequestStatus::Aborted;
}

bool AskToSwitch(const MidiLink& link, SynthMode mode) {
    char text[64];
    std::snprintf(text, sizeof text, kWrongModeText,
                  mode == SynthMode::Performance ? kPerformanceName : kMultiTimbralName);
    Prompt prompt;
    prompt.text = text;
    prompt.caption = kWrongModeCaption;
    prompt.icon = PromptIcon::Exclamation;
    prompt.buttons = PromptButtons::OkCancel;
    prompt.defaultButton = PromptButton::Ok;
    return link.prompter.Show(prompt) == PromptButton::Ok;
}

// The test byte is part 1's tone reference: writing it reloads tone area 1
// from tone memory, over any edit. The image's copy puts the edit back, but
// only while the image is of the instrument's mode; once the user switched,
// the test byte alone brings back the tone the switch loaded.
void RestoreTestByte(const MidiLink& link, const SynthMemory& memory, std::uint8_t initial,
                     bool imageOfThisMode) {
    SendByte(link, kModeTestAddress, initial);
    if (imageOfThisMode) {
        SendData(link, ToneTempAddress(0, 0), memory.toneTemps[0].data(), kToneRecordSize);
    }
}

} // namespace

// Done means that no step was stopped or aborted, not that each request was answered;
// link.unreadAreas and link.unreadToneTemps tell that.
TransferStatus ReadSynthMemory(MidiLink& link, SynthMemory& memory, unsigned flags,
                               unsigned toneMask, TransferProgress* progress,
                               DirectMemory* direct) {
    BusyCursorScope cursor(link.busyCursor, CursorShape::Logo);
    if (direct != nullptr) {
        WaitPlayed(link); // what was sent before is in the instrument's hands
    }
    MemoryReader reader(link, memory, progress,
                        MessageCount(flags, toneMask, link.patchAreaPresent), direct);
    unsigned unread = 0;
    if (ReadAreas(reader, link, flags, toneMask, unread)) {
        return TransferStatus::Done;
    }
    // A false result without Cancelled comes from an aborted request and ends without a message
    // here; only a stop through the progress shows what was left out.
    if (!reader.Cancelled()) {
        return TransferStatus::Aborted;
    }
    TellUnread(link, unread);
    return TransferStatus::Cancelled;
}

// The first byte of the timbre temporary area takes a write only in
// Multi-Timbral mode, so a write that reads back changed tells the mode.
ModeCheck EnsureSynthMode(MidiLink& link, SynthMemory& memory, SynthMode mode, bool interactive) {
    const SynthMode other =
        mode == SynthMode::Performance ? SynthMode::MultiTimbral : SynthMode::Performance;
    std::uint8_t initial = 0;
    if (!ReadTestByte(link, initial)) {
        return {TransferStatus::Aborted, std::nullopt};
    }
    std::uint8_t current = initial;
    int switches = 0;
    for (;;) {
        // When Performance mode is wanted the byte is read again in each round, so the comparison
        // below uses what the instrument holds now and not a value from before a switch.
        if (mode == SynthMode::Performance && !ReadTestByte(link, current)) {
            return {TransferStatus::Aborted, std::nullopt};
        }
        // 3 - current is never equal to current, so a write that is taken shows: 1 becomes 2, 0
        // becomes 3.
        SendByte(link, kModeTestAddress, static_cast<std::uint8_t>(3 - current));
        std::uint8_t after = current;
        const bool read = ReadTestByte(link, after);
        // Whether the byte changed must match the mode wanted. For Performance, writing 2 over 1
        // and reading 1 back gives false == false, the right mode; reading 2 back means
        // Multi-Timbral.
        const bool rightMode = (after != current) == (mode == SynthMode::MultiTimbral);
        // Still in the wrong mode, the instrument has not been switched yet.
        const bool imageOfThisMode = switches == 0 || !rightMode;
        // Put back before anything else: the user may leave here or switch
        // the instrument while the box is open.
        RestoreTestByte(link, memory, initial, imageOfThisMode);
        // An aborted read is acted on only now, after the byte was put back. The mode was not
        // learned, so none is returned.
        if (!read) {
            return {TransferStatus::Aborted, std::nullopt};
        }
        if (rightMode) {
            break;
        }
        if (!interactive) {
            return {TransferStatus::Aborted, other};
        }
        if (!AskToSwitch(link, mode)) {
            return {TransferStatus::Cancelled, other};
        }
        // Counts the user's Ok, not a proven switch; the next round tests the mode again.
        ++switches;
    }
    // The image was read before the switch, so it is filled again with the areas of the mode now
    // set.
    if (switches > 0) {
        ReadSynthMemory(link, memory,
                        mode == SynthMode::Performance ? kReadPerformance : kReadMultiTimbral,
                        kAllTones);
    }
    return {TransferStatus::Done, mode};
}

} // namespace varnock
