/*
 * Turns a written choice into a sound set up on a virtual instrument. ParseRenderChoice reads the
 * text into a tone group and number or a memory slot. LoadIntoInstrument sends the library's data
 * sets as messages, and PlayChoice then puts the choice into the temporary areas, so the library
 * has to be loaded first for its sounds to be found. The channel PlayChoice returns is the one to
 * send notes on.
 */
#include "core/sound/RenderChoice.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

// The index of a letter is the group number: "i" is 2.
constexpr std::string_view kToneGroupLetters = "abir";
constexpr int kGroupsPerBank = 8;
// Out of the 16 channels: a rendered sound plays without the rhythm part.
constexpr std::uint8_t kNoRhythmChannel = 16;

// The whole text must be a number from low to high; spaces, a plus sign and trailing text are
// refused.
std::optional<int> Number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int> ParseSlot(std::string_view text) {
    const std::size_t dash = text.find('-');
    const std::string_view label = Trim(text.substr(0, dash));
    if (label.size() != 3 || (label[0] != 'A' && label[0] != 'B')) {
        return std::nullopt;
    }
    const auto group = Number(label.substr(1, 1), 1, kGroupsPerBank);
    const auto number = Number(label.substr(2, 1), 1, kGroupsPerBank);
    if (!group || !number) {
        return std::nullopt;
    }
    // "A23" gives 0 + 1 * 8 + 2 = slot 10.
    const int slot =
        (label[0] == 'B' ? kBankSlotCount : 0) + (*group - 1) * kGroupsPerBank + (*number - 1);
    // The number after the dash counts from 1, so "A23-11" agrees. An unreadable number is an
    // empty optional, which equals no slot and is refused too.
    if (dash != std::string_view::npos &&
        Number(Trim(text.substr(dash + 1)), 1, kMemorySlotCount) != slot + 1) {
        return std::nullopt;
    }
    return slot;
}

void DataSet(VirtualD10& instrument, SynthAddress address, std::span<const std::uint8_t> data) {
    // A data set longer than one message goes out in pieces, each addressed by the bytes already
    // sent.
    for (std::size_t done = 0; done < data.size(); done += VirtualD10::kMaxDataPerMessage) {
        const std::size_t n =
            std::min<std::size_t>(VirtualD10::kMaxDataPerMessage, data.size() - done);
        std::vector<std::uint8_t> message(n + SysExMessage::kDataOverhead);
        EncodeMessage(instrument.DeviceId(), message.data(), data.data() + done,
                      static_cast<int>(n), SysExMessage::kDT1,
                      OffsetAddress(address, static_cast<std::uint32_t>(done)));
        instrument.Receive(message);
    }
}

} // namespace

std::optional<RenderChoice> ParseRenderChoice(RenderKind kind, std::string_view text) {
    RenderChoice choice;
    choice.kind = kind;
    if (kind == RenderKind::Tone) {
        // Setting bit 0x20 makes the letter lower case, so "I05" works like "i05": group 2, number
        // 4.
        const std::size_t group =
            text.empty() ? std::string_view::npos : kToneGroupLetters.find(text[0] | 0x20);
        const auto number = group == std::string_view::npos
                                ? std::nullopt
                                : Number(text.substr(1), 1, kTonesPerGroup);
        if (!number) {
            return std::nullopt;
        }
        choice.group = static_cast<int>(group);
        choice.number = *number - 1;
        return choice;
    }
    const auto slot = ParseSlot(text);
    if (!slot) {
        return std::nullopt;
    }
    choice.number = *slot;
    return choice;
}

void LoadIntoInstrument(VirtualD10& instrument, const LibraryList& library) {
    // Sent in library order, so where two entries overlap the later one stands.
    for (const LibraryEntry& entry : library) {
        DataSet(instrument, entry.address,
                std::span<const std::uint8_t>(entry.data.get(), entry.length));
    }
}

int PlayChoice(VirtualD10& instrument, const RenderChoice& choice) {
    InstrumentMemory& memory = instrument.Memory();
    if (choice.kind == RenderKind::Patch) {
        instrument.SetMode(SynthMode::Performance);
        const auto patch = memory.PatchSlot(choice.number);
        const std::vector<std::uint8_t> bytes(patch.begin(), patch.end());
        DataSet(instrument, kPatchTempStart, bytes);
    } else {
        instrument.SetMode(SynthMode::MultiTimbral);
        std::vector<std::uint8_t> timbre;
        if (choice.kind == RenderKind::Timbre) {
            const auto slot = memory.TimbreSlot(choice.number);
            timbre.assign(slot.begin(), slot.end());
        } else {
            // A tone choice names no timbre, so just its group and number are sent; the remaining
            // timbre bytes are not set here.
            timbre = {static_cast<std::uint8_t>(choice.group),
                      static_cast<std::uint8_t>(choice.number)};
        }
        DataSet(instrument, kTimbreTempStart, timbre);
    }
    const auto system = memory.Bytes(InstrumentArea::System);
    system[kSystemPartialReserve] = 32;
    system[kSystemReceiveChannel + kRhythmPart] = kNoRhythmChannel;
    // Kept to 0-15, the range of the channel in a MIDI status byte.
    return system[kSystemReceiveChannel] & 0x0F;
}

} // namespace varnock
