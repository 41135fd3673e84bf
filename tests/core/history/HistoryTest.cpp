/*
 * Checks how edits to the memory image become undoable steps and how undo and redo reach the
 * instrument. The first tests pin down the map from image bytes to instrument addresses, on which
 * the data sets sent by an undo depend. The others follow one pattern: set a starting image, call
 * Reset to make it the baseline, change bytes directly, Commit, then move through the history and
 * compare the image, the step labels and the messages sent. Time comes from a clock advanced by
 * hand, so merging by pause length is exact.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/history/History.h"
#include "core/history/ImageMap.h"
#include "core/history/StepDescription.h"
#include "core/instrument/InstrumentMemory.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

constexpr int kTvaTime2 = kPartialTvaEnvTime1 + 1;

// The partial is zero-based, so partial 1 here is the one a step description calls partial 2.
std::uint8_t& TvaTime2(SynthMemory& memory, int partial) {
    return Partial(memory.toneTemps[0], partial)[kTvaTime2];
}

TEST(ImageMapTest, EveryMirroredByteHasOneAddressInOneInstrumentArea) {
    const InstrumentMemory instrument;
    // Counts, for each byte of the image, how many segments claim it. Bytes that mirror nothing on
    // the instrument stay at 0.
    std::vector<int> owners(sizeof(SynthMemory), 0);
    std::uint32_t lastEnd = 0;
    for (const ImageSegment& s : ImageSegments()) {
        EXPECT_EQ(instrument.Range(s.address, s.length).size(), s.length) << std::hex << s.address;
        // Segments must come in ascending address order without overlapping, though they may
        // touch. The comparison uses linear addresses because address bytes carry 7 bits, so
        // 0x040D3A lies 13 * 128 + 58 = 1722 bytes above 0x040000.
        EXPECT_GE(LinearAddress(s.address), lastEnd) << std::hex << s.address;
        lastEnd = LinearAddress(s.address) + s.length;
        for (int i = 0; i < s.length; ++i) {
            // The checked access throws if a segment reaches past the end of the image.
            ++owners.at(s.offset + i);
        }
    }
    EXPECT_EQ(*std::max_element(owners.begin(), owners.end()), 1);
    const std::size_t mirrored = std::count(owners.begin(), owners.end(), 1);
    // In turn: the system area, the patch temp, 8 part timbres, 8 tone temps, then for 128 slots 2
    // timbre bytes, 4 patch tone reference bytes and a 16-character patch name, and last 64 tone
    // names. The sum is 5568 bytes.
    EXPECT_EQ(mirrored, 50 + 38 + 8 * 7 + 8 * 246 + 128 * (2 + 4 + 16) + 64 * 10);
}

TEST(ImageMapTest, ExtractsLieAtTheirRecordsBytes) {
    struct Case {
        ImageArea area;
        int index;
        SynthAddress address;
        int length;
    } const cases[] = {
        {ImageArea::PartTimbre, 3, 0x030030, 7},
        {ImageArea::TimbreMemory, 64, 0x050400, 2},
        {ImageArea::PatchMemoryToneRefs, 64, 0x071302, 4},
        {ImageArea::PatchMemoryName, 1, 0x07003B, 16},
        {ImageArea::ToneMemoryName, 33, 0x084200, 10},
        {ImageArea::ToneTemp, 7, 0x040D3A, 246},
    };
    // The expected addresses follow from record size and offset. Patch 1's name is at 38 + 21 =
    // 59, or 0x3B, and the tone references of patch 64 are at 64 * 38 + 2 = 2434 = 19 * 128 + 2,
    // which gives 0x071302.
    for (const Case& c : cases) {
        const auto segments = ImageSegments();
        const auto found = std::find_if(segments.begin(), segments.end(), [&](const auto& s) {
            return s.area == c.area && s.index == c.index;
        });
        ASSERT_NE(found, segments.end());
        EXPECT_EQ(found->address, c.address) << static_cast<int>(c.area);
        EXPECT_EQ(found->length, c.length) << static_cast<int>(c.area);
    }
}

class HistoryTest : public OpenLinkFixture {
  protected:
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const HistoryStep& s : history_.Steps()) {
            labels.push_back(s.label);
        }
        return labels;
    }

    History history_{memory_, clock_};
};

TEST_F(HistoryTest, GesturesBecomeSteps) {
    // The clock moves between edit and commit, so afterMs is the time since the previous gesture's
    // commit.
    struct Gesture {
        std::function<void(SynthMemory&)> edit;
        const char* label;
        const char* mergeKey;
        std::uint32_t afterMs; // before the commit
    };
    struct Case {
        const char* name;
        std::vector<Gesture> gestures;
        std::vector<std::string> steps;
    };
    const auto setTime = [](int partial, int value) {
        // Captures by value because the returned function outlives both parameters.
        return [=](SynthMemory& m) { TvaTime2(m, partial) = static_cast<std::uint8_t>(value); };
    };
    const auto nothing = [](SynthMemory&) {};
    // The values start at 45. Three commits 900 ms apart merge although they span 1800 ms, so the
    // pause is measured from the latest commit and not the first, and a pause of exactly 1000 ms
    // already ends the merge. Going 45, 46, 45 removes the step again.
    const Case cases[] = {
        {"a drag is one step", {{setTime(1, 60), "TVA-Env Time 2", "", 0}}, {"TVA-Env Time 2"}},
        {"nothing changed", {{nothing, "Mutate", "", 0}}, {}},
        {"two controls",
         {{setTime(1, 60), "TVA-Env Time 2", "t2", 0}, {setTime(2, 10), "Other", "t3", 100}},
         {"TVA-Env Time 2", "Other"}},
        {"key steps within a second merge",
         {{setTime(1, 61), "TVA-Env Time 2", "t2", 0},
          {setTime(1, 62), "TVA-Env Time 2", "t2", 900},
          {setTime(1, 63), "TVA-Env Time 2", "t2", 900}},
         {"TVA-Env Time 2"}},
        {"a pause ends the merge",
         {{setTime(1, 61), "TVA-Env Time 2", "t2", 0},
          {setTime(1, 62), "TVA-Env Time 2", "t2", 1000}},
         {"TVA-Env Time 2", "TVA-Env Time 2"}},
        {"stepped back to the start leaves no step",
         {{setTime(1, 46), "TVA-Env Time 2", "t2", 0},
          {setTime(1, 45), "TVA-Env Time 2", "t2", 200}},
         {}},
        {"gestures without a key never merge",
         {{setTime(1, 61), "Paste", "", 0}, {setTime(1, 62), "Paste", "", 10}},
         {"Paste", "Paste"}},
    };
    for (const Case& c : cases) {
        TvaTime2(memory_, 1) = 45;
        TvaTime2(memory_, 2) = 45;
        history_.Reset();
        for (const Gesture& g : c.gestures) {
            g.edit(memory_);
            clock_.Advance(g.afterMs);
            history_.Commit(g.label, g.mergeKey);
        }
        EXPECT_EQ(Labels(), c.steps) << c.name;
        // A new step leaves the position behind the last one, with nothing left to redo.
        EXPECT_EQ(history_.Position(), c.steps.size()) << c.name;
    }
}

TEST_F(HistoryTest, MergedStepsUndoToTheFirstValue) {
    TvaTime2(memory_, 1) = 45;
    history_.Reset();
    // Five commits 300 ms apart form one step from 45 to 50, so a single Undo must return to 45
    // and not to 49.
    for (int v = 46; v <= 50; ++v) {
        TvaTime2(memory_, 1) = static_cast<std::uint8_t>(v);
        clock_.Advance(300);
        history_.Commit("TVA-Env Time 2", "t2");
    }
    ASSERT_EQ(history_.Steps().size(), 1u);
    EXPECT_EQ(history_.Undo(link_), HistoryStatus::Done);
    EXPECT_EQ(TvaTime2(memory_, 1), 45);
}

TEST_F(HistoryTest, UndoOfOneParameterSendsOneShortDataSet) {
    TvaTime2(memory_, 1) = 45;
    history_.Reset();
    TvaTime2(memory_, 1) = 60;
    ASSERT_TRUE(history_.Commit("TVA-Env Time 2"));
    EXPECT_EQ(DescribeStep(history_.Steps()[0], 10),
              std::vector<std::string>{"Tone temp 1, partial 2, TVA-Env Time 2: 45 \u2192 60"});
    // Empties the record of sent messages, so the next comparison sees what Undo sent and nothing
    // earlier.
    TakeSent();

    EXPECT_EQ(history_.Undo(link_), HistoryStatus::Done);
    const SynthAddress address = PartialAddress(0, 1, kTvaTime2);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{HandDataSet(address, {45})});
    EXPECT_EQ(TvaTime2(memory_, 1), 45);
    EXPECT_EQ(history_.Undo(link_), HistoryStatus::Nothing);
    EXPECT_TRUE(TakeSent().empty());

    EXPECT_EQ(history_.Redo(link_), HistoryStatus::Done);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{HandDataSet(address, {60})});
    EXPECT_EQ(TvaTime2(memory_, 1), 60);
    EXPECT_EQ(history_.Redo(link_), HistoryStatus::Nothing);
}

TEST_F(HistoryTest, RunsGoOutInAddressOrderOnlyWhereBytesDiffer) {
    history_.Reset();
    // The edits are made in another order than their addresses. Bytes 3 and 4 of the system area
    // touch and share one data set, while bytes 0 and 2 of the tone have an unchanged byte between
    // them and need two.
    memory_.systemArea[3] = 9;
    memory_.systemArea[4] = 9;
    memory_.toneTemps[2][0] = 'X';
    memory_.toneTemps[2][2] = 'Y';
    memory_.partTimbres[5].bytes[6] = 1;
    ASSERT_TRUE(history_.Commit("Load TONES.SYX"));
    TakeSent();
    ASSERT_EQ(history_.Undo(link_), HistoryStatus::Done);
    const std::vector<Bytes> expected{
        HandDataSet(TimbreTempAddress(5) + 6, {0}), HandDataSet(ToneTempAddress(2, 0), {0}),
        HandDataSet(ToneTempAddress(2, 2), {0}), HandDataSet(0x100003, {0, 0})};
    EXPECT_EQ(TakeSent(), expected);
}

TEST_F(HistoryTest, UncommittedChangesAreCommittedBeforeAnUndo) {
    history_.Reset();
    memory_.systemArea[0] = 5;
    EXPECT_EQ(history_.Undo(link_), HistoryStatus::Done);
    EXPECT_EQ(memory_.systemArea[0], 0);
    // The bytes changed without a Commit got a step of their own first, and it stays in the list
    // after the undo so that it can be redone.
    EXPECT_EQ(Labels(), std::vector<std::string>{kPendingChangesLabel});
}

TEST_F(HistoryTest, RefusedUndoChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<void()> before;
        HistoryStatus status;
    } const cases[] = {
        {"a slot overwritten", [&] { memory_.patchSummaries[3].name[0] = 'Q'; }, [] {},
         HistoryStatus::CannotUndo},
        {"a transfer running", [&] { memory_.systemArea[1] = 7; },
         [&] { history_.SetTransferRunning(true); }, HistoryStatus::TransferRunning},
    };
    for (const Case& c : cases) {
        history_.Reset();
        c.edit();
        history_.Commit("Store");
        // The refused undo has to leave this committed image, the position and the line to the
        // instrument untouched.
        const SynthMemory committed = memory_;
        c.before();
        TakeSent();
        EXPECT_EQ(history_.Undo(link_), c.status) << c.name;
        EXPECT_TRUE(TakeSent().empty()) << c.name;
        EXPECT_EQ(std::memcmp(&memory_, &committed, sizeof memory_), 0) << c.name;
        EXPECT_EQ(history_.Position(), 1u) << c.name;
        // Cleared so that the transfer case does not affect what follows the loop.
        history_.SetTransferRunning(false);
    }
    // This is the step of the transfer case. It can be undone in itself; the refusal came from the
    // running transfer.
    EXPECT_EQ(history_.Steps()[0].cannotUndo, "");
    history_.Reset();
    memory_.toneNames[kInternalToneNameFirst][0] = 'Z';
    history_.Commit("Store");
    // A changed memory slot name with no old record behind it marks the step when it is committed,
    // before anyone tries to undo it.
    EXPECT_EQ(history_.Steps()[0].cannotUndo, kSlotsWithoutBackup);
}

TEST_F(HistoryTest, ANewStepEndsWhatCouldBeRedone) {
    history_.Reset();
    memory_.systemArea[0] = 1;
    history_.Commit("One");
    memory_.systemArea[0] = 2;
    history_.Commit("Two");
    ASSERT_EQ(history_.Undo(link_), HistoryStatus::Done);
    memory_.systemArea[1] = 3;
    history_.Commit("Three");
    // Committing after an undo drops the undone "Two" and puts "Three" in its place.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"One", "Three"}));
    EXPECT_EQ(history_.NextRedo(), nullptr);
    // GoTo takes a position, meaning the number of steps applied: 0 is the image before "One", and
    // 2 is the image after "Three". Byte 0 then returns to 1, as the 2 belonged to the dropped
    // step.
    EXPECT_EQ(history_.GoTo(link_, 0), HistoryStatus::Done);
    EXPECT_EQ(memory_.systemArea[0], 0);
    EXPECT_EQ(memory_.systemArea[1], 0);
    EXPECT_EQ(history_.GoTo(link_, 2), HistoryStatus::Done);
    EXPECT_EQ(memory_.systemArea[0], 1);
    EXPECT_EQ(memory_.systemArea[1], 3);
}

} // namespace
} // namespace varnock::testsupport
