/*
 * Covers the texts shown when choosing a store destination and the store requests themselves. The
 * list tests fill a SynthMemory by hand and compare whole lines, including the list of timbres and
 * patches that refer to a given internal tone. The store tests run on an open link: a store takes
 * data from a temporary area, sends one write request and updates the local summary of the target
 * slot, and bad arguments must leave both the wire and the memory untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/select/StoreLists.h"
#include "core/select/StoreToSynth.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using Lines = std::vector<std::string>;

// Copies a fixed kPatchNameLength bytes without looking for a terminator, so the name must be
// padded to at least that length.
void SetPatchName(SynthMemory& memory, int slot, const char* name) {
    std::memcpy(memory.patchSummaries[slot].name.data(), name, kPatchNameLength);
}

// The refs are two group and number pairs: the lower tone first, then the upper.
void SetPatchTones(SynthMemory& memory, int slot, std::array<std::uint8_t, 4> refs) {
    memory.patchSummaries[slot].toneRefs = refs;
}

TEST(StoreLists, SlotLinesShowTheLabelTwoSpacesAndTheWholeName) {
    SynthMemory memory;
    SetPatchName(memory, 64, "Brass Section   ");
    SetPatchName(memory, 127, "Last\0           ");
    memory.timbreMemory[5] = {kGroupI, 4};
    memory.timbreMemory[6] = {kGroupA, 0};
    memory.timbreMemory[7] = {9, 0};
    SetInternalToneName(memory.toneNames, 4, "MyTone    ");
    SetInternalToneName(memory.toneNames, 16, "Stored One");

    // Labels count 64 slots per bank in rows of eight, with digits from 1. Slot 64 is the first of
    // bank B, hence B11; slot 127 is 63 into B, and 63 / 8 = 7 and 63 % 8 = 7 give B88. The number
    // after the dash is the slot plus one.
    EXPECT_EQ(PatchStoreLine(memory, 64), "(B11 - 65)  Brass Section   ");
    // The name ends at its zero byte, so the padding after it is not shown, whereas the trailing
    // spaces of slot 64 are kept.
    EXPECT_EQ(PatchStoreLine(memory, 127), "(B88 - 128)  Last");
    EXPECT_EQ(PatchStoreLine(memory, 0), "(A11 - 1)  ");
    EXPECT_EQ(TimbreStoreLine(memory, 5), "(A16 - 6)  MyTone    ");
    EXPECT_EQ(TimbreStoreLine(memory, 6),
              "(A17 - 7)  " + std::string(ToneName(memory.toneNames, kGroupA, 0)));
    // Group 9 names no known tone group, so the line shows a question mark in place of a name.
    EXPECT_EQ(TimbreStoreLine(memory, 7), "(A18 - 8)  ?");
    EXPECT_EQ(ToneStoreLine(memory, 16), "(i17)  Stored One");
    EXPECT_EQ(ToneStoreLine(memory, 0), "(i01)  ");
    EXPECT_EQ(ToneStoreLine(memory, 63), "(i64)  ");
}

TEST(StoreLists, PartToneNameFollowsThePartsToneReference) {
    SynthMemory memory;
    SetInternalToneName(memory.toneNames, 9, "Part Tone ");
    memory.partTimbres[6].bytes[kTimbreToneGroup] = kGroupI;
    memory.partTimbres[6].bytes[kTimbreToneNumber] = 9;
    EXPECT_EQ(PartToneName(memory, 6), "Part Tone ");
    // The number stays 9 while the group changes, so the name must be looked up by both.
    memory.partTimbres[6].bytes[kTimbreToneGroup] = kGroupB;
    EXPECT_EQ(PartToneName(memory, 6), std::string(ToneName(memory.toneNames, kGroupB, 9)));
}

class ToneReferences : public ::testing::Test {
  protected:
    ToneReferences() {
        // Tone i05 is group 2, number 4.
        memory_.timbreMemory[70] = {kGroupI, 4};
        memory_.timbreMemory[3] = {kGroupI, 4};
        // Near misses: slot 10 has the right number in another group, slot 11 the right group with
        // another number.
        memory_.timbreMemory[10] = {kGroupA, 4};
        memory_.timbreMemory[11] = {kGroupI, 5};
        SetPatchName(memory_, 2, "Both Sides      ");
        SetPatchTones(memory_, 2, {kGroupI, 4, kGroupI, 4});
        SetPatchName(memory_, 9, "Upper Only      ");
        // Number 4 appears on both sides, but the lower side's group is R, so just the upper side
        // refers to i05.
        SetPatchTones(memory_, 9, {kGroupR, 4, kGroupI, 4});
        SetPatchName(memory_, 1, "Lower Only      ");
        SetPatchTones(memory_, 1, {kGroupI, 4, kGroupB, 4});
    }
    SynthMemory memory_;
};

// Slot 2 names the tone on both sides and so yields two lines, L before U. The stored name keeps
// its padding, which is why the slot label lines up.
TEST_F(ToneReferences, TimbresFirstThenPatchSidesLowerBeforeUpperInSlotOrder) {
    EXPECT_EQ(ToneReferenceLines(memory_, 4, true),
              (Lines{"Timbre A14 - 4", "Timbre B17 - 71", "Patch Lower Only       (A12 - 2) L",
                     "Patch Both Sides       (A13 - 3) L", "Patch Both Sides       (A13 - 3) U",
                     "Patch Upper Only       (A22 - 10) U"}));
}

TEST_F(ToneReferences, WithoutThePatchAreaOnlyTimbresAreListed) {
    EXPECT_EQ(ToneReferenceLines(memory_, 4, false), (Lines{"Timbre A14 - 4", "Timbre B17 - 71"}));
}

TEST_F(ToneReferences, OtherGroupsAndUnusedSlotsGiveNothing) {
    EXPECT_EQ(ToneReferenceLines(memory_, 5, true), (Lines{"Timbre A24 - 12"}));
    EXPECT_TRUE(ToneReferenceLines(memory_, 40, true).empty());
}

struct StoreCase {
    const char* what;
    StoreResult (*store)(const MidiLink&, SynthMemory&, int, int);
    int area;
    int slot;
    SynthAddress address;
};

// Gives StorePatch the signature the case table needs; the area is dropped because there is one
// temporary patch.
StoreResult Patch(const MidiLink& link, SynthMemory& memory, int, int slot) {
    return StorePatch(link, memory, slot);
}

using StoreToSynthTest = OpenLinkFixture;

// The address picks the kind of store and the source area, two address steps per area: timbre area
// 5 gives 0x400100 + 2 * 5 = 0x40010A, tone area 7 gives 0x40000E. Patches have a single address.
// The target slot travels as the first data byte, followed by zero.
TEST_F(StoreToSynthTest, EachStoreSendsOneWriteRequestNamingTheSlot) {
    const StoreCase cases[] = {
        {"patch", Patch, 0, 64, 0x400300},         {"patch", Patch, 0, 127, 0x400300},
        {"timbre", StoreTimbre, 0, 0, 0x400100},   {"timbre", StoreTimbre, 5, 9, 0x40010A},
        {"timbre", StoreTimbre, 7, 127, 0x40010E}, {"tone", StoreTone, 2, 16, 0x400004},
        {"tone", StoreTone, 7, 63, 0x40000E},      {"tone", StoreTone, 0, 0, 0x400000},
    };
    for (const StoreCase& c : cases) {
        EXPECT_EQ(c.store(link_, memory_, c.area, c.slot), StoreResult::Done) << c.what;
        // Taking the sent messages on each pass empties the record, so every case is compared with
        // its own single request.
        EXPECT_EQ(TakeSent(), std::vector<Bytes>{HandDataSet(
                                  c.address, {static_cast<std::uint8_t>(c.slot), 0})})
            << c.what << " " << c.area << " into " << c.slot;
    }
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(StoreToSynthTest, StoresUpdateOnlyTheSlotsSummary) {
    const char name[] = "Stored Patch 64!";
    std::memcpy(memory_.patchTemp.data() + kPatchName, name, kPatchNameLength);
    const std::array<std::uint8_t, 4> refs{kGroupI, 7, kGroupB, 33};
    std::copy(refs.begin(), refs.end(), memory_.patchTemp.begin() + kPatchToneRefs);
    // The first two bytes are the tone group and number, the part of the timbre that the slot
    // summary keeps.
    memory_.partTimbres[5].bytes = {kGroupR, 12, 1, 2, 3, 4, 5};
    std::memcpy(memory_.toneTemps[3].data() + kToneName, "New Tone 3", kToneNameLength);
    const SynthMemory before = memory_;

    StorePatch(link_, memory_, 64);
    StoreTimbre(link_, memory_, 5, 9);
    StoreTone(link_, memory_, 3, 16);

    EXPECT_EQ(memory_.patchSummaries[64].toneRefs, refs);
    EXPECT_STREQ(memory_.patchSummaries[64].name.data(), name);
    EXPECT_EQ(memory_.timbreMemory[9].toneGroup, kGroupR);
    EXPECT_EQ(memory_.timbreMemory[9].toneNumber, 12);
    EXPECT_STREQ(memory_.toneNames[kInternalToneNameFirst + 16].data(), "New Tone 3");

    // The three target slots are copied from the result into the old state, so the comparisons
    // below fail if any other slot changed.
    SynthMemory expected = before;
    expected.patchSummaries[64] = memory_.patchSummaries[64];
    expected.timbreMemory[9] = memory_.timbreMemory[9];
    expected.toneNames[kInternalToneNameFirst + 16] =
        memory_.toneNames[kInternalToneNameFirst + 16];
    EXPECT_EQ(std::memcmp(&expected.patchSummaries, &memory_.patchSummaries,
                          sizeof memory_.patchSummaries),
              0);
    EXPECT_EQ(
        std::memcmp(&expected.timbreMemory, &memory_.timbreMemory, sizeof memory_.timbreMemory), 0);
    EXPECT_EQ(expected.toneNames, memory_.toneNames);
    EXPECT_EQ(before.patchTemp, memory_.patchTemp) << "the temporary areas stay";
    EXPECT_EQ(before.toneTemps, memory_.toneTemps);
}

TEST_F(StoreToSynthTest, SlotsOrAreasOutOfRangeSendAndChangeNothing) {
    // The cases lie just outside the limits: areas run from 0 to 7, patch and timbre slots from 0
    // to 127, tone slots from 0 to 63. The address column is not used here.
    const StoreCase cases[] = {
        {"patch", Patch, 0, -1, 0},         {"patch", Patch, 0, 128, 0},
        {"timbre", StoreTimbre, 8, 0, 0},   {"timbre", StoreTimbre, -1, 0, 0},
        {"timbre", StoreTimbre, 0, 128, 0}, {"tone", StoreTone, 8, 0, 0},
        {"tone", StoreTone, 0, 64, 0},      {"tone", StoreTone, 0, -1, 0},
    };
    // A recognisable fill makes a wrongly performed patch store show up in the memory comparison.
    memory_.patchTemp.fill(0x33);
    const SynthMemory before = memory_;
    for (const StoreCase& c : cases) {
        EXPECT_EQ(c.store(link_, memory_, c.area, c.slot), StoreResult::BadArgument)
            << c.what << " " << c.area << " into " << c.slot;
    }
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(std::memcmp(&before, &memory_, sizeof memory_), 0);
}

} // namespace
} // namespace varnock::testsupport
