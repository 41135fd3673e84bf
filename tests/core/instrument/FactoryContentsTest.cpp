/*
 * Checks the contents the virtual instrument starts with, in two ways. The first tests fill an
 * InstrumentMemory and walk its tones, timbres, patches, system area and rhythm setup, testing
 * bytes against their ranges and references against what exists. The last two read a dump of a
 * real instrument from the test data, compare its division into data sets with the encoded state,
 * and load it into a virtual instrument. They skip themselves when the dump cannot be opened.
 */
#include "core/instrument/FactoryContents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <string>

#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualD10.h"
#include "core/synth/ToneNames.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The maximum is inclusive. There is no minimum because the stored bytes are unsigned and their
// ranges start at 0.
struct Range {
    int offset;
    int maximum;
};

bool Printable(std::span<const std::uint8_t> text) {
    return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= 32 && c < 127; });
}

// Four groups of 64 tones, both numbers zero-based.
bool ToneExists(std::uint8_t group, std::uint8_t number) {
    return group <= 3 && number < 64;
}

void ExpectToneInRange(std::span<const std::uint8_t> slot, const std::string& what) {
    ToneRecord tone;
    std::copy_n(slot.begin(), kToneRecordSize, tone.begin());
    EXPECT_TRUE(Printable(std::span(tone).first(kToneNameLength))) << what;
    EXPECT_LE(tone[kToneStructure12], 12) << what;
    EXPECT_LE(tone[kToneStructure34], 12) << what;
    EXPECT_LE(tone[kTonePartialMute], 15) << what;
    EXPECT_LE(tone[kToneEnvMode], 1) << what;
    for (int p = 0; p < kPartialCount; ++p) {
        const ConstPartialRecord partial = Partial(tone, p);
        // The table covers the parameters it lists. The wave bytes are checked separately below
        // because their limit depends on the kind of partial.
        for (const ToneParameter& parameter : ToneParameterTable()) {
            EXPECT_LE(partial[parameter.offset], parameter.StoredMaximum())
                << what << " partial " << p << " " << parameter.name;
        }
        if (IsPcmPartial(tone, p)) {
            EXPECT_LE(partial[kPartialPcmWave], 127) << what;
        } else {
            EXPECT_LE(partial[kPartialWaveform], 1) << what;
        }
        // These two bytes must repeat another one: the first the byte right before it, the second
        // the sustain level.
        EXPECT_EQ(partial[kPartialTvfEnvCarried], partial[kPartialTvfEnvCarried - 1]);
        EXPECT_EQ(partial[kPartialTvaEnvLevelCarried], partial[kPartialTvaEnvSustainLevel]);
    }
}

TEST(FactoryContents, EveryToneByteLiesInItsRange) {
    InstrumentMemory memory;
    FillFactoryContents(memory);
    std::set<Bytes> distinct;
    for (int group = 0; group < 4; ++group) {
        for (int number = 0; number < 64; ++number) {
            const auto tone = memory.Tone(group, number);
            ExpectToneInRange(tone, "tone " + std::to_string(group) + "/" + std::to_string(number));
            // The name is left out, so two tones that differ in name alone would count as one and
            // the total would fall below 4 * 64 = 256.
            distinct.insert(Bytes(tone.begin() + kToneNameLength, tone.end()));
        }
    }
    EXPECT_EQ(distinct.size(), 256u) << "every tone has parameters of its own";
}

TEST(FactoryContents, PresetTonesCarryTheBuiltInNames) {
    InstrumentMemory memory;
    FillFactoryContents(memory);
    ToneNameTable names;
    InitToneNames(names);
    std::set<std::string> memoryNames;
    for (int group = 0; group < 4; ++group) {
        for (int number = 0; number < 64; ++number) {
            const auto tone = memory.Tone(group, number);
            const std::string name(tone.begin(), tone.begin() + kToneNameLength);
            // Tones in the memory group have no fixed names to compare with, so they need only
            // differ from one another.
            if (group == kGroupI) {
                memoryNames.insert(name);
            } else {
                EXPECT_EQ(name, ToneName(names, group, number));
            }
        }
    }
    EXPECT_EQ(memoryNames.size(), 64u);
}

TEST(FactoryContents, TimbresAndPatchesReferToExistingTonesInRange) {
    InstrumentMemory memory;
    FillFactoryContents(memory);
    // Bytes 0 and 1 are absent here because they name a tone and are checked as a pair.
    const std::vector<Range> timbreRanges = {{2, 48}, {3, 100}, {4, 24}, {5, 3}, {6, 1}};
    for (int slot = 0; slot < 128; ++slot) {
        const auto timbre = memory.TimbreSlot(slot);
        EXPECT_TRUE(ToneExists(timbre[0], timbre[1])) << "timbre " << slot;
        for (const Range r : timbreRanges) {
            EXPECT_LE(timbre[r.offset], r.maximum) << "timbre " << slot << " byte " << r.offset;
        }
    }
    // Bytes 2 to 5 hold two group and number pairs and bytes 21 to 36 the name, so those are
    // checked apart from this list.
    const std::vector<Range> patchRanges = {
        {0, 2},  {1, 61}, {6, 48}, {7, 48}, {8, 100}, {9, 100}, {10, 24},  {11, 24}, {12, 3},
        {13, 3}, {14, 1}, {15, 1}, {16, 8}, {17, 7},  {18, 7},  {19, 100}, {20, 100}};
    std::set<std::string> patchNames;
    int memoryToneUses = 0;
    for (int slot = 0; slot < 128; ++slot) {
        const auto patch = memory.PatchSlot(slot);
        EXPECT_TRUE(ToneExists(patch[2], patch[3])) << "patch " << slot;
        EXPECT_TRUE(ToneExists(patch[4], patch[5])) << "patch " << slot;
        // Adds 0, 1 or 2 for a patch, depending on how many of its two tones come from the memory
        // group.
        memoryToneUses += (patch[2] == kGroupI) + (patch[4] == kGroupI);
        for (const Range r : patchRanges) {
            EXPECT_LE(patch[r.offset], r.maximum) << "patch " << slot << " byte " << r.offset;
        }
        EXPECT_TRUE(Printable(patch.subspan(21, 16))) << "patch " << slot;
        patchNames.insert(std::string(patch.begin() + 21, patch.begin() + 37));
    }
    EXPECT_EQ(patchNames.size(), 128u);
    EXPECT_GT(memoryToneUses, 0);
}

TEST(FactoryContents, SystemAreaListensOnTheFactoryChannels) {
    InstrumentMemory memory;
    FillFactoryContents(memory);
    const auto system = memory.Bytes(InstrumentArea::System);
    // Nine zero-based receive channels; the last skips from 7 to 9. The extra parentheses keep the
    // commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(Bytes(system.begin() + 13, system.begin() + 22), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 9}));
    // These nine bytes share one total of 32, so their sum is checked. It starts from an int and
    // cannot wrap as a byte would.
    EXPECT_LE(std::accumulate(system.begin() + 4, system.begin() + 13, 0), 32);
    for (int i = 33; i < 42; ++i) {
        EXPECT_LE(system[i], 100);
    }
    for (int i = 42; i < 50; ++i) {
        EXPECT_LE(system[i], 14);
    }
    EXPECT_LE(system[1], 8);
}

TEST(FactoryContents, RhythmSetupNamesRhythmTonesInRange) {
    InstrumentMemory memory;
    FillFactoryContents(memory);
    const auto setup = memory.Bytes(InstrumentArea::RhythmSetup);
    std::set<int> tones;
    for (int k = 0; k < kRhythmKeyCount; ++k) {
        // The span runs on to the end of the area, but the fields read below belong to this key's
        // record.
        const auto key = setup.subspan(static_cast<std::size_t>(k) * kRhythmKeySize);
        EXPECT_GE(key[kRhythmTone], kTonesPerGroup) << "key " << k;
        EXPECT_LE(key[kRhythmTone], kRhythmToneOff) << "key " << k;
        EXPECT_LE(key[kRhythmLevel], 100) << "key " << k;
        EXPECT_LE(key[kRhythmPanpot], 14) << "key " << k;
        EXPECT_LE(key[kRhythmReverbSwitch], 1) << "key " << k;
        tones.insert(key[kRhythmTone]);
    }
    // The set keeps a repeated tone once, so 64 distinct values must turn up across the keys.
    EXPECT_EQ(tones.size(), 64u) << "each rhythm tone on a key of its own";
}

// The instrument's own factory dump, as a format-0 MIDI file of DT1
// messages. Each message is F0, a length, then the rest of the message.
std::vector<Bytes> RealFactoryDump() {
    const std::filesystem::path file =
        std::filesystem::path(VARNOCK_TESTDATA_DIR) / "roland-d10-d20-d5-factory/D5__ORIG.MID";
    std::ifstream in(file, std::ios::binary);
    std::vector<Bytes> messages;
    if (!in) {
        // An empty result tells the callers to skip, so a checkout without the test data does not
        // fail.
        return messages;
    }
    const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    // The header chunk takes 14 bytes, and the track's tag and length 8 more. The length is the
    // big-endian number in bytes 18 to 21.
    constexpr std::size_t kTrackData = 22;
    const std::size_t trackLength =
        static_cast<std::size_t>(bytes[18]) << 24 | bytes[19] << 16 | bytes[20] << 8 | bytes[21];
    // A track length larger than the file is cut to what was read.
    const std::size_t end = std::min(bytes.size(), kTrackData + trackLength);
    for (std::size_t i = kTrackData; i < end; ++i) {
        if (bytes[i] != 0xF0) {
            continue;
        }
        std::size_t length = 0;
        std::size_t at = i + 1;
        // The length has 7 bits per byte, and a set high bit means another byte follows. A
        // 256-byte message stores the 255 bytes after F0 as 81 7F: 1 << 7 | 0x7F = 255. The loop
        // leaves at on the first byte after the length.
        do {
            length = length << 7 | (bytes[at] & 0x7F);
        } while (at < end && bytes[at++] & 0x80);
        if (at + length > end) {
            break;
        }
        if (bytes[at] != 0x41) {
            continue;
        }
        // F0 stands before the length in the file, so it is put back in front to give the message
        // as it travels over MIDI.
        Bytes message{0xF0};
        message.insert(message.end(), bytes.begin() + at, bytes.begin() + at + length);
        messages.push_back(message);
        // Stops on the message's last byte; the loop's own increment then moves past it.
        i = at + length - 1;
    }
    return messages;
}

// Five bytes, F0 among them, come before the address, so 08 06 00 at positions 5 to 7 gives
// 0x080600. The message must have at least 8 bytes.
SynthAddress AddressOf(const Bytes& message) {
    return static_cast<SynthAddress>(message[5]) << 16 | message[6] << 8 | message[7];
}

// Our state file and the real dump cut the areas both hold into the same
// data sets, so a librarian sees the same shape from either.
TEST(FactoryContents, HasTheShapeOfTheRealFactoryDump) {
    const std::vector<Bytes> real = RealFactoryDump();
    if (real.empty()) {
        GTEST_SKIP() << "real test data not found under " VARNOCK_TESTDATA_DIR;
    }
    ASSERT_EQ(real.size(), 93u);

    VirtualD10 synth;
    const Bytes state = EncodeState(synth);
    std::set<std::pair<SynthAddress, std::size_t>> ours;
    // Cuts the state after each F7, which cannot occur inside a message because data bytes stay
    // below 0x80. Sizes count both F0 and F7, as they do for the real messages.
    for (std::size_t i = 0; i < state.size();) {
        const std::size_t end = std::find(state.begin() + i, state.end(), 0xF7) - state.begin();
        ours.insert({AddressOf(Bytes(state.begin() + i, state.begin() + end + 1)), end + 1 - i});
        i = end + 1;
    }
    int shared = 0;
    for (const Bytes& message : real) {
        // Areas the virtual instrument does not hold have nothing to compare with.
        if (!synth.Memory().Locate(AddressOf(message))) {
            continue;
        }
        ++shared;
        EXPECT_TRUE(ours.count({AddressOf(message), message.size()}))
            << std::hex << AddressOf(message);
    }
    // One data set for the system area, 128 * 8 / 256 = 4 for the timbres, 128 * 38 / 256 = 19 for
    // the patches and 64 for the tones. That makes 88 of the 93 messages.
    EXPECT_EQ(shared, 1 + 4 + 19 + 64);
}

// Loaded into the instrument as a librarian would send it, the real dump
// lands whole, and the instrument obeys its receive channels.
TEST(FactoryContents, RealFactoryDumpLoadsAndPlays) {
    const std::vector<Bytes> real = RealFactoryDump();
    if (real.empty()) {
        GTEST_SKIP() << "real test data not found under " VARNOCK_TESTDATA_DIR;
    }
    VirtualD10Options options;
    options.mode = SynthMode::Performance;
    VirtualD10 synth(options);
    for (const Bytes& message : real) {
        EXPECT_TRUE(synth.Receive(message).empty());
    }
    // A second pass after the whole load also notices a message that overwrote an earlier one.
    for (const Bytes& message : real) {
        const auto stored =
            synth.Memory().Range(AddressOf(message), static_cast<int>(message.size()) - 10);
        if (!stored.empty()) {
            EXPECT_TRUE(std::equal(stored.begin(), stored.end(), message.begin() + 8))
                << std::hex << AddressOf(message);
        }
    }
    const auto patch = synth.Memory().PatchSlot(13);
    // A program change on channel 0, one of the dump's receive channels in this check, with the
    // zero-based number 13. It must copy patch slot 13 into the patch temp.
    synth.Receive(Bytes{0xC0, 13});
    const auto patchTemp = synth.Memory().Bytes(InstrumentArea::PatchTemp);
    EXPECT_TRUE(std::equal(patch.begin(), patch.end(), patchTemp.begin()));
}

} // namespace
} // namespace varnock
